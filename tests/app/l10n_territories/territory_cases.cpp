/*
 * Supplies the expected values that the territory tests compare the compiled tables with: one row
 * per language and one set of shared codes. The tests loop over the rows, reach a table through
 * the row's locale and use its language code to label failures. Rows and codes live in
 * function-local statics and are handed out without copying, so the calls need no order or setup.
 * The two must agree: the set holds 294 codes, the count in each row but English, whose 295th
 * code, CQ, is added by the tests that expect it.
 */
#include "territory_cases.h"

#include <QStringList>

using quorval::TerritoryLocale;

namespace testing_territories {

std::span<const TableCase> tableCases()
{
    // The Persian short form of HK carries CLDR's zero-width non-joiner.
    static const TableCase kCases[] = {
        {TerritoryLocale::arabic, "ar", 294, "العالم", "هونغ كونغ"},
        {TerritoryLocale::bengali, "bn", 294, "পৃথিবী", "হংকং"},
        {TerritoryLocale::german, "de", 294, "Welt", "Hongkong"},
        {TerritoryLocale::english, "en", 295, "world", "Hong Kong"},
        {TerritoryLocale::spanish, "es", 294, "Mundo", "Hong Kong"},
        {TerritoryLocale::persian, "fa", 294, "جهان", "هنگ\u200cکنگ"},
        {TerritoryLocale::filipino, "fil", 294, "Mundo", "Hong Kong"},
        {TerritoryLocale::french, "fr", 294, "Monde", "Hong Kong"},
        {TerritoryLocale::hindi, "hi", 294, "विश्व", "हाँग काँग"},
        {TerritoryLocale::indonesian, "id", 294, "Dunia", "Hong Kong"},
        {TerritoryLocale::italian, "it", 294, "Mondo", "Hong Kong"},
        {TerritoryLocale::japanese, "ja", 294, "世界", "香港"},
        {TerritoryLocale::javanese, "jv", 294, "Donya", "Hong Kong"},
        {TerritoryLocale::khmer, "km", 294, "ពិភពលោក", "ហុងកុង"},
        {TerritoryLocale::korean, "ko", 294, "세계", "홍콩"},
        {TerritoryLocale::malay, "ms", 294, "Dunia", "Hong Kong"},
        {TerritoryLocale::burmese, "my", 294, "ကမ္ဘာ", "ဟောင်ကောင်"},
        {TerritoryLocale::portuguese, "pt", 294, "Mundo", "Hong Kong"},
        {TerritoryLocale::russian, "ru", 294, "весь мир", "Гонконг"},
        {TerritoryLocale::tamil, "ta", 294, "உலகம்", "ஹாங்காங்"},
        {TerritoryLocale::telugu, "te", 294, "ప్రపంచం", "హాంకాంగ్"},
        {TerritoryLocale::thai, "th", 294, "โลก", "ฮ่องกง"},
        {TerritoryLocale::turkish, "tr", 294, "Dünya", "Hong Kong"},
        {TerritoryLocale::urdu, "ur", 294, "دنیا", "ہانگ کانگ"},
        {TerritoryLocale::vietnamese, "vi", 294, "Thế giới", "Hồng Kông"},
        {TerritoryLocale::simplifiedChinese, "zh_SG", 294, "世界", "香港"},
        {TerritoryLocale::traditionalChinese, "zh", 294, "世界", "香港"},
    };
    // The span only points at the array, so the array has to be static to outlive the call.
    return kCases;
}

const std::set<QString>& commonCodes()
{
    // Built once by the lambda, on the first call. Callers get a const reference and must copy the
    // set before adding a code of their own.
    static const std::set<QString> kCodes = [] {
        const QString numeric = QStringLiteral(
            "001 002 003 005 009 011 013 014 015 017 018 019 021 029 030 034 035 039 053 054 057 061 142 143 145 150 "
            "151 154 155 202 419");
        // Each piece but the last ends in a space. Without it the compiler would join two codes
        // across the break, as "BV" and "BW" into "BVBW".
        const QString letters = QStringLiteral(
            "AC AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT BV "
            "BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CP CR CU CV CW CX CY CZ DE DG DJ DK DM DO DZ EA EC EE EG EH "
            "ER ES ET EU EZ FI FJ FK FM FO FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT "
            "HU IC ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT "
            "LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP "
            "NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA QO RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK "
            "SL SM SN SO SR SS ST SV SX SY SZ TA TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM UN US UY UZ "
            "VA VC VE VG VI VN VU WF WS XA XB XK YE YT ZA ZM ZW ZZ");
        std::set<QString> codes;
        // The added space separates 419 from AC. Empty parts are not skipped here, so a doubled
        // space would put an empty code into the set and make its size 295.
        for (const QString& code : (numeric + u' ' + letters).split(u' '))
            codes.insert(code);
        return codes;
    }();
    return kCodes;
}

std::string caseName(const TableCase& table)
{
    return table.language;
}

} // namespace testing_territories
