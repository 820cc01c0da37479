/*
 * Defines the shared list of provinces, with each number written into the text of its entry.
 */
#include "utils/global_variables.h"

// A const object at namespace scope is private to its source file unless it was declared extern
// before, so the header included above is what lets other files link to this list. Positions count
// from 0 while the texts count from 1: index 15 holds the entry that starts with "16- ". Keep the
// entries in this order, and do not sort them as text, which would put "10- " ahead of "2- ".
// Changing an entry also changes any stored or compared copy of its full text.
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
