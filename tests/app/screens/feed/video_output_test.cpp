// The video player plug-in on a real video file: frames reach a view attached
// while the video plays, even when the program is busy just then.
#include "test_video.h"
#include "wait_for.h"

#include <video_player/video_player_service.h>

#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <gtest/gtest.h>

TEST(VideoOutput, AViewAttachedWhileTheProgramIsBusyGetsFrames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("clip.avi")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dz_testing::aviVideo({160, 90}, 50, 10));
    file.close();

    QObject owner;
    VideoPlayer* player = VideoPlayer::create(&owner);
    ASSERT_NE(player, nullptr);
    player->setLooping(true);
    player->setMuted(true);
    player->setSource(QUrl::fromLocalFile(file.fileName()));
    player->play();
    QMediaPlayer* media = player->mediaPlayer();
    ASSERT_TRUE(WaitFor([media] { return media->mediaStatus() == QMediaPlayer::BufferedMedia; }, 15000));

    QVideoWidget view;
    view.resize(160, 90);
    view.show();
    player->setOutput(&view);
    // The media back end waits a second for this thread to take the new view;
    // here the thread is busy for longer (as a slow machine building a page
    // is). Only a real wait can stand for that.
    QThread::msleep(1500);
    EXPECT_TRUE(WaitFor([&view] { return view.videoSink()->videoFrame().isValid(); }, 15000));
}
