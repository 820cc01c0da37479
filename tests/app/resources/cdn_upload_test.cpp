/*
 * Tests uploads to the CDN on two levels: uploadFile sends a file from disk under a given name,
 * and uploadCompressedImageToCdn turns picture bytes into a JPEG and uploads it under a generated
 * name. Failures do not reach the caller as exceptions: the first gives an empty optional, the
 * second an empty address, and the reason goes to the log, which the tests therefore read beside
 * the result. Under the fixture's own settings the zone is a folder in the project;
 * start(httpZone(server)) moves it to a test server. encodeAsJpeg is checked at the end without
 * any app.
 */
#include "resources/bunny_cdn_storage_service.h"

#include "http_test_server.h"
#include "services_fixture.h"

#include "cloud/cdn/http_cdn_storage.h"
#include "cloud/cdn/local_cdn_storage.h"
#include "toolkit/image_loader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Shared by the HTTP zones here, so that the log can be searched for it: it must reach the server
// as a header and never appear in a log line.
const QString kAccessKey = QStringLiteral("5f0c2a8e-1b7d-4e3f-9a6b-0c1d2e3f4a5b6c7d");

// Makes a PNG, so a JPEG found in the zone proves that the picture was encoded anew. With a single
// color, any pixel can be compared afterwards.
QByteArray pngPicture(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList progressLines(const QStringList& lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^Uploading: ")));
}

} // namespace

class CdnUploadTest : public ServicesTest {
protected:
    // A zone on a loopback storage host answering every PUT with `status`.
    cloud::Settings httpZone(const HttpTestServer& server)
    {
        // Copies only the server's address, so the server has to stay alive while the zone is in
        // use. Nothing changes until the settings are passed to start.
        cloud::Settings s;
        s.cdn = {server.base(), QStringLiteral("zone1"), kAccessKey, QStringLiteral("https://cdn.example.net/")};
        return s;
    }
};

TEST_F(CdnUploadTest, UploadFileAnswersOnlyStatus201WithTheStorageAddress)
{
    struct Case {
        int status;
        bool stored;
        QString line;
    };
    // Only 201 counts as stored. Even 200, a success elsewhere in HTTP, gives an empty result and
    // a log line with the number.
    const Case cases[] = {
        {201, true, {}},
        {200, false, "Failed to upload file: 200"},
        {401, false, "Failed to upload file: 401"},
        {500, false, "Failed to upload file: 500"},
    };
    const QString file = scratchFile("photo.jpg", QByteArray(100 * 1024, 'j'));
    for (const Case& c : cases) {
        // A new server for each case, so the request count below belongs to this case alone.
        HttpTestServer server([&c](const HttpTestServer::Request&) { return HttpTestServer::Reply{c.status, "{}"}; });
        const auto zone = std::make_shared<cloud::cdn::HttpCdnStorage>(server.base(), "zone1", kAccessKey,
                                                                       "https://cdn.example.net/");
        const BunnyCDNStorageService cdn(zone);
        log.clear();
        const auto stored = cloud::blockingWait(cdn.uploadFile(file, "1700000000000_00c0ffee.jpg", "posts"));

        ASSERT_EQ(server.requests().size(), 1);
        const auto& put = server.requests().first();
        EXPECT_EQ(put.method, "PUT");
        EXPECT_EQ(put.path, "/zone1/posts/1700000000000_00c0ffee.jpg");
        EXPECT_EQ(put.header("AccessKey"), kAccessKey.toUtf8());
        EXPECT_EQ(put.header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(put.body.size(), 100 * 1024);
        if (c.stored) {
            ASSERT_TRUE(stored.has_value());
            // The result is the address on the storage host. The one for readers has another base
            // and is asked for separately.
            EXPECT_EQ(*stored, QString(server.base() + "/zone1/posts/1700000000000_00c0ffee.jpg"));
            EXPECT_EQ(cdn.publicAddress("posts", "1700000000000_00c0ffee.jpg"),
                      "https://cdn.example.net/posts/1700000000000_00c0ffee.jpg");
        } else {
            EXPECT_FALSE(stored.has_value()) << c.status;
            EXPECT_TRUE(log.lines().contains(c.line)) << log.joined().toStdString();
        }
        // Refused uploads log progress too: the bytes have gone out by the time the status
        // arrives, so the last line reads 100.00% in every case.
        const QStringList progress = progressLines(log.lines());
        ASSERT_FALSE(progress.isEmpty());
        // Two decimals are required: "Uploading: 7.50%" matches, "Uploading: 7.5%" does not.
        for (const QString& line : progress)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Uploading: \\d{1,3}\\.\\d\\d%$")).match(line).hasMatch())
                << line.toStdString();
        EXPECT_EQ(progress.last(), "Uploading: 100.00%");
        EXPECT_FALSE(log.joined().contains(kAccessKey));
    }
}

TEST_F(CdnUploadTest, UploadFileFailuresAreLoggedAndGiveNothing)
{
    const QString file = scratchFile("photo.jpg", "bytes");
    // With the third value set the server takes the request but does not answer, so the first case
    // can end only by the timeout.
    HttpTestServer silent([](const HttpTestServer::Request&) { return HttpTestServer::Reply{201, {}, true}; });
    quint16 closedPort = 0;
    {
        // Opened just to learn a port. The server is gone at the end of this block, which leaves
        // an address where nobody listens.
        HttpTestServer gone;
        closedPort = QUrl(gone.base()).port();
    }
    struct Case {
        const char* name;
        QString host, file, fileName, folder;
        QString expected;
    };
    const Case cases[] = {
        {"no answer in time", silent.base(), file, "a.jpg", "posts", "Error uploading file: [http/timeout]"},
        {"nobody listening", QStringLiteral("http://127.0.0.1:%1").arg(closedPort), file, "a.jpg", "posts",
         "Error uploading file: [http/transport]"},
        {"missing local file", silent.base(), scratch.filePath("none.jpg"), "a.jpg", "posts",
         "Error uploading file: [http/file]"},
        {"slash in the name", silent.base(), file, "x/a.jpg", "posts", "Error uploading file: [cdn/invalid-name]"},
        {"dot-dot folder", silent.base(), file, "a.jpg", "posts/../..", "Error uploading file: [cdn/invalid-name]"},
    };
    for (const Case& c : cases) {
        auto zone = std::make_shared<cloud::cdn::HttpCdnStorage>(c.host, "zone1", kAccessKey, "https://cdn.example.net/");
        // Keeps the wait for the silent server to about 300 ms.
        zone->setTimeout(std::chrono::milliseconds(300));
        const BunnyCDNStorageService cdn(zone);
        log.clear();
        EXPECT_FALSE(cloud::blockingWait(cdn.uploadFile(c.file, c.fileName, c.folder)).has_value()) << c.name;
        EXPECT_TRUE(log.contains(c.expected)) << c.name << ": " << log.joined().toStdString();
    }
    // Refused names never reach the storage host.
    EXPECT_EQ(silent.requests().size(), 1);
}

TEST_F(CdnUploadTest, LocalZonePicturesAreJpegsAtTheirPublicAddress)
{
    const QByteArray png = pngPicture(64, 48);
    const QString address = cloud::blockingWait(uploadCompressedImageToCdn(png, "profilePhotos"));

    EXPECT_EQ(cdnPublicBaseUrl(),
              QUrl::fromLocalFile(QDir(project.dir()).filePath("cdn/zone")).toString(QUrl::FullyEncoded) + "/");
    ASSERT_TRUE(address.startsWith(cdnPublicBaseUrl() + "profilePhotos/")) << address.toStdString();
    // The generated name has 13 digits, an underscore and 8 hex digits, as in
    // 1700000000000_0a1b2c3d.jpg. It ends in .jpg although a PNG went in.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/profilePhotos/\\d{13}_[0-9a-f]{8}\\.jpg$")).match(address).hasMatch())
        << address.toStdString();

    const QString file = QUrl(address).toLocalFile();
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage stored = reader.read();
    EXPECT_EQ(stored.size(), QSize(64, 48));
    // JPEG loses some precision, so red may differ by up to 8 from the 200 painted: 192 to 208
    // pass.
    EXPECT_NEAR(stored.pixelColor(10, 10).red(), 200, 8);

    // The picture loader shows it: a file URL inside the project.
    EXPECT_TRUE(toolkit::isAllowedImageAddress(QUrl(address), {project.dir()}));
    EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
}

TEST_F(CdnUploadTest, UploadsIntoOneFolderNeverShareAName)
{
    const QByteArray png = pngPicture();
    // The same bytes go up five times, so a name made from the content alone would repeat and the
    // set would shrink. The file count below checks the same on disk, where a repeated name would
    // overwrite a file.
    QSet<QString> addresses;
    for (int i = 0; i < 5; ++i)
        addresses.insert(cloud::blockingWait(uploadCompressedImageToCdn(png, "posts")));
    EXPECT_EQ(addresses.size(), 5);
    EXPECT_EQ(QDir(QDir(project.dir()).filePath("cdn/zone/posts")).entryList(QDir::Files).size(), 5);
}

TEST_F(CdnUploadTest, CompressedUploadsToTheStorageHost)
{
    // The handler reads this variable at each request, so assigning to it later changes the
    // server's next answer.
    int status = 201;
    HttpTestServer server([&status](const HttpTestServer::Request&) { return HttpTestServer::Reply{status, "{}"}; });
    // Must come before the upload: uploadCompressedImageToCdn is given no zone and uses the one of
    // the running app.
    start(httpZone(server));

    const QString address = cloud::blockingWait(uploadCompressedImageToCdn(pngPicture(), "rooms"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& put = server.requests().first();
    // The name is not known beforehand, so it is taken from the request. The same name must then
    // appear in the storage path and in the returned public address.
    const QString name = QString::fromUtf8(put.path).section('/', -1);
    EXPECT_EQ(put.path, "/zone1/rooms/" + name.toUtf8());
    EXPECT_EQ(address, "https://cdn.example.net/rooms/" + name);
    // FF D8 are the first two bytes of a JPEG file.
    EXPECT_TRUE(put.body.startsWith("\xFF\xD8")) << "the body is a JPEG";
    EXPECT_TRUE(tmpEntries().isEmpty());

    // A refused upload: nothing is returned, and the temporary file is gone too.
    status = 200;
    log.clear();
    // The refusal shows twice in the log, innermost first: uploadFile notes the status and gives
    // nothing, then the picture upload reports its own failure and answers with an empty address.
    EXPECT_EQ(cloud::blockingWait(uploadCompressedImageToCdn(pngPicture(), "rooms")), "");
    EXPECT_EQ(log.lines().filter(QRegularExpression("^(Failed|Error)")),
              QStringList({"Failed to upload file: 200",
                           "Error uploading compressed image: Exception: Failed to upload the image to BunnyCDN"}));
    EXPECT_TRUE(tmpEntries().isEmpty());
    EXPECT_FALSE(log.joined().contains(kAccessKey));
}

TEST_F(CdnUploadTest, BytesThatAreNoPictureSendNothing)
{
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{201, "{}"}; });
    start(httpZone(server));
    // Neither a PDF header nor an empty array can be decoded. The log is compared as a whole, so
    // even a single progress line would fail the test.
    for (const QByteArray& bytes : {QByteArray("%PDF-1.7 not a picture"), QByteArray()}) {
        log.clear();
        EXPECT_EQ(cloud::blockingWait(uploadCompressedImageToCdn(bytes, "posts")), "");
        EXPECT_EQ(log.lines(), QStringList({"Error uploading compressed image: Exception: Failed to decode image"}));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(tmpEntries().isEmpty());
}

TEST(JpegEncoding, CommonFormatsBecomeJpegOfTheSameSize)
{
    QImage image(33, 21, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 240));
    QList<std::pair<QByteArray, QSize>> pictures;
    for (const char* format : {"PNG", "BMP", "JPEG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format)) << format;
        pictures.append({bytes, QSize(33, 21)});
    }
    // Qt reads GIF but cannot write it: a 1x1 GIF made elsewhere.
    pictures.append({QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x01\x00"
                                "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                                43),
                     QSize(1, 1)});
    for (const auto& [bytes, size] : pictures) {
        QByteArray jpeg = encodeAsJpeg(bytes);
        // The reader works on the buffer and the buffer on jpeg, so the result needs a named
        // variable that outlives both.
        QBuffer in(&jpeg);
        QImageReader reader(&in);
        EXPECT_EQ(reader.format(), "jpeg") << bytes.left(6).toStdString();
        EXPECT_EQ(reader.size(), size) << bytes.left(6).toStdString();
    }
    // Called directly, the encoder throws on bytes that are no picture, whereas the upload above
    // answers with an empty address.
    EXPECT_THROW(encodeAsJpeg("nope"), std::runtime_error);
}
