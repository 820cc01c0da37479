#include "utils/global_variables.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "common/log.h"
#include "common/spawn.h"

#include <optional>

namespace {

std::optional<QString> g_userid;

QStringList textList(const cloud::Value& v)
{
    QStringList list;
    for (const cloud::Value& e : v.asList())
        list.append(e.asText());
    return list;
}

// The value under key, or nullptr when it is missing or null.
const cloud::Value* present(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    return (v && !v->isNull()) ? v : nullptr;
}

QString textOr(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = present(data, key);
    return v ? v->asText() : QString();
}

QStringList listOr(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = present(data, key);
    return v ? textList(*v) : QStringList();
}

void boolOr(const cloud::ValueMap& data, const QString& key)
{
    if (const cloud::Value* v = present(data, key))
        (void)v->asBool();
}

// The strict reading: the key must be present and of the given kind.
const cloud::Value& required(const cloud::ValueMap& data, const QString& key, cloud::Value::Type type)
{
    const cloud::Value* v = data.find(key);
    if (!v || v->type() != type)
        throw cloud::TypeError(QStringLiteral("'%1' is %2, not %3")
                                   .arg(key, v ? QString::fromLatin1(v->typeName()) : QStringLiteral("missing"),
                                        QString::fromLatin1(cloud::Value::typeName(type)))
                                   .toStdString());
    return *v;
}

bool isMember(const cloud::ValueMap& course, const QString& uid)
{
    const cloud::Value* members = course.find(QStringLiteral("members"));
    if (!members || !members->isList())
        return false;
    for (const cloud::Value& m : members->asList())
        if (m.isMap() && m.asMap().value(QStringLiteral("uid")).toString() == uid)
            return true;
    return false;
}

QCoro::Task<> fillPromoted(QString plan, int target, QList<cloud::ValueMap>* list, QString uid)
{
    auto tutorials = cloud::firestore()->collection(QStringLiteral("tutorials"));
    std::optional<cloud::DocumentSnapshot> last;
    while (list->size() < target) {
        cloud::Query query = tutorials.where(QStringLiteral("type"), QStringLiteral("=="), plan)
                                 .where(QStringLiteral("accepted"), QStringLiteral("=="), true)
                                 .where(QStringLiteral("active"), QStringLiteral("=="), true)
                                 .orderBy(QStringLiteral("impressions"))
                                 .limit(target - list->size());
        if (last)
            query = query.startAfter(*last);
        const cloud::QuerySnapshot page = co_await query.get();
        if (page.isEmpty())
            break;
        for (const cloud::DocumentSnapshot& doc : page.docs())
            if (!isMember(doc.data(), uid))
                list->append(doc.data());
        last = page.docs().last();
    }
}

QString describe(const QList<cloud::ValueMap>& list)
{
    QStringList parts;
    for (const cloud::ValueMap& m : list)
        parts.append(m.value(QStringLiteral("tutorialID")).toString());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString currentUsername;
QString currentCountry;
QString currentType;
qint64 currentYear = 0;
QString currentWilaya;
QString currentPhotoUrl;
QString currentSpeciality;
QString currentMaterialTeacher;
QString shellWilaya;
QStringList followers1;
QStringList following1;
QList<cloud::ValueMap> globalTutorialsP;
QList<cloud::ValueMap> globalTutorialsS;
QList<cloud::ValueMap> globalTutorials;
QList<cloud::ValueMap> cachedAds;

const QStringList wilayat = {
    QStringLiteral("1- أدرار"), QStringLiteral("2- الشلف"), QStringLiteral("3- الأغواط"),
    QStringLiteral("4- أم البواقي"), QStringLiteral("5- باتنة"), QStringLiteral("6- بجاية"),
    QStringLiteral("7- بسكرة"), QStringLiteral("8- بشار"), QStringLiteral("9- البليدة"),
    QStringLiteral("10- البويرة"), QStringLiteral("11- تمنراست"), QStringLiteral("12- تبسة"),
    QStringLiteral("13- تلمسان"), QStringLiteral("14- تيارت"), QStringLiteral("15- تيزي وزو"),
    QStringLiteral("16- الجزائر"), QStringLiteral("17- الجلفة"), QStringLiteral("18- جيجل"),
    QStringLiteral("19- سطيف"), QStringLiteral("20- سعيدة"), QStringLiteral("21- سكيكدة"),
    QStringLiteral("22- سيدي بلعباس"), QStringLiteral("23- عنابة"), QStringLiteral("24- قالمة"),
    QStringLiteral("25- قسنطينة"), QStringLiteral("26- المدية"), QStringLiteral("27- مستغانم"),
    QStringLiteral("28- المسيلة"), QStringLiteral("29- معسكر"), QStringLiteral("30- ورقلة"),
    QStringLiteral("31- وهران"), QStringLiteral("32- البيض"), QStringLiteral("33- إيليزي"),
    QStringLiteral("34- برج بوعريرج"), QStringLiteral("35- بومرداس"), QStringLiteral("36- الطارف"),
    QStringLiteral("37- تندوف"), QStringLiteral("38- تيسمسيلت"), QStringLiteral("39- الوادي"),
    QStringLiteral("40- خنشلة"), QStringLiteral("41- سوق أهراس"), QStringLiteral("42- تيبازة"),
    QStringLiteral("43- ميلة"), QStringLiteral("44- عين الدفلة"), QStringLiteral("45- النعامة"),
    QStringLiteral("46- عين تيموشنت"), QStringLiteral("47- غرداية"), QStringLiteral("48- غليزان"),
    QStringLiteral("49- تيميمون"), QStringLiteral("50- برج باجي مختار"), QStringLiteral("51- أولاد جلال"),
    QStringLiteral("52- بني عباس"), QStringLiteral("53- عين صالح"), QStringLiteral("54- عين قزام"),
    QStringLiteral("55- توقرت"), QStringLiteral("56- جانت"), QStringLiteral("57- المغير"),
    QStringLiteral("58- المنيعة"),
};

QString userid()
{
    if (!g_userid) {
        const auto user = cloud::auth()->currentUser();
        if (!user)
            throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
        g_userid = user->uid;
    }
    return *g_userid;
}

void setUserid(const QString& uid)
{
    g_userid = uid;
}

void clearSessionValues()
{
    g_userid.reset();
    for (QString* text : {&currentUsername, &currentCountry, &currentType, &currentWilaya, &currentPhotoUrl,
                          &currentSpeciality, &currentMaterialTeacher, &shellWilaya})
        text->clear();
    currentYear = 0;
    followers1.clear();
    following1.clear();
    cachedAds.clear();
    resetAdManager();
}

QCoro::Task<> fetchUserDATA()
{
    try {
        const auto user = cloud::auth()->currentUser();
        if (!user) {
            velnor::logLine(QStringLiteral("No user is currently signed in."));
            co_return;
        }
        setUserid(user->uid);
        const cloud::DocumentSnapshot snap = co_await cloud::firestore()->doc(QStringLiteral("users/") + user->uid).get();
        if (!snap.exists()) {
            velnor::logLine(QStringLiteral("User document does not exist."));
            co_return;
        }
        const cloud::ValueMap& d = snap.data();
        currentUsername = textOr(d, QStringLiteral("username"));
        textOr(d, QStringLiteral("bio"));
        currentCountry = textOr(d, QStringLiteral("country"));
        listOr(d, QStringLiteral("createdRooms"));
        textOr(d, QStringLiteral("email"));
        followers1 = listOr(d, QStringLiteral("followers"));
        following1 = listOr(d, QStringLiteral("following"));
        boolOr(d, QStringLiteral("hasAds"));
        listOr(d, QStringLiteral("joinedRooms"));
        currentMaterialTeacher = textOr(d, QStringLiteral("materialTeacher"));
        currentPhotoUrl = textOr(d, QStringLiteral("photoUrl"));
        currentSpeciality = textOr(d, QStringLiteral("studentspeciality"));
        textOr(d, QStringLiteral("subscriptionType"));
        textOr(d, QStringLiteral("subscriptionType2"));
        boolOr(d, QStringLiteral("teacher"));
        currentType = textOr(d, QStringLiteral("type"));
        textOr(d, QStringLiteral("uid"));
        boolOr(d, QStringLiteral("verified"));
        currentWilaya = textOr(d, QStringLiteral("wilaya"));
        textOr(d, QStringLiteral("token"));
    } catch (...) {
        velnor::logLine(QStringLiteral("Error fetching user data: ") + velnor::currentExceptionText());
    }
}

QCoro::Task<> fetchUserDATAStrict(QString failureLine)
{
    const auto user = cloud::auth()->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    try {
        setUserid(user->uid);
        const cloud::DocumentSnapshot snap = co_await cloud::firestore()->doc(QStringLiteral("users/") + user->uid).get();
        if (!snap.exists())
            co_return;
        using T = cloud::Value::Type;
        const cloud::ValueMap& d = snap.data();
        currentUsername = required(d, QStringLiteral("username"), T::Text).asText();
        required(d, QStringLiteral("bio"), T::Text);
        currentCountry = required(d, QStringLiteral("country"), T::Text).asText();
        required(d, QStringLiteral("createdRooms"), T::List);
        required(d, QStringLiteral("email"), T::Text);
        followers1 = textList(required(d, QStringLiteral("followers"), T::List));
        following1 = textList(required(d, QStringLiteral("following"), T::List));
        required(d, QStringLiteral("hasAds"), T::Boolean);
        required(d, QStringLiteral("joinedRooms"), T::List);
        currentMaterialTeacher = required(d, QStringLiteral("materialTeacher"), T::Text).asText();
        currentPhotoUrl = required(d, QStringLiteral("photoUrl"), T::Text).asText();
        currentSpeciality = required(d, QStringLiteral("studentspeciality"), T::Text).asText();
        required(d, QStringLiteral("subscriptionType"), T::Text);
        required(d, QStringLiteral("subscriptionType2"), T::Text);
        required(d, QStringLiteral("teacher"), T::Boolean);
        currentType = required(d, QStringLiteral("type"), T::Text).asText();
        required(d, QStringLiteral("uid"), T::Text);
        currentUsername = required(d, QStringLiteral("username"), T::Text).asText();
        required(d, QStringLiteral("verified"), T::Boolean);
        currentYear = required(d, QStringLiteral("year"), T::Integer).asInt();
        currentWilaya = required(d, QStringLiteral("wilaya"), T::Text).asText();
        required(d, QStringLiteral("token"), T::Text);
        required(d, QStringLiteral("credit"), T::Integer);
    } catch (...) {
        if (!failureLine.isEmpty())
            velnor::logLine(failureLine + velnor::currentExceptionText());
    }
}

QCoro::Task<> fetchTutorialsSeparately()
{
    try {
        const auto user = cloud::auth()->currentUser();
        if (!user) {
            velnor::logLine(QStringLiteral("No user is signed in"));
            co_return;
        }
        globalTutorialsP.clear();
        globalTutorialsS.clear();
        co_await fillPromoted(QStringLiteral("نظام الاولوية"), 5, &globalTutorialsP, user->uid);
        co_await fillPromoted(QStringLiteral("نظام الامتياز"), 3, &globalTutorialsS, user->uid);
        velnor::logLine(QStringLiteral("Priority tutorials count: ") + QString::number(globalTutorialsP.size()));
        velnor::logLine(QStringLiteral("Privilege tutorials count: ") + QString::number(globalTutorialsS.size()));
        velnor::logLine(describe(globalTutorialsP));
        velnor::logLine(describe(globalTutorialsS));
    } catch (...) {
        velnor::logLine(QStringLiteral("Error fetching tutorials: ") + velnor::currentExceptionText());
    }
}
