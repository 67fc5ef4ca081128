// The texts the product fixes word for word, in the languages they are
// fixed for, reproduced by the data. Compared with format characters
// removed and every space as U+0020: the invisible characters (the Persian
// non-joiners) may differ, the words may not.

#include "l10n_data.h"

#include <gtest/gtest.h>

using namespace testing_l10n;

namespace {

// One expected text, located by language, message id and plural form together. The members are
// plain C strings, so the table is built without allocating, and none of them may be null: the
// test reads the first character of the form and joins code, id and form into its trace.
struct Verbatim {
    // The language code as the data spells it, with an underscore before a region, as in "zh_SG".
    const char* code;
    // The message id. It is used instead of the English text because several languages and forms
    // share one message.
    const char* id;
    // A form is either a category name such as "few" or an exact number such as "=2", spelled as
    // the key in the data.
    const char* form; // "" for a text, else the plural form
    // The template as stored, with placeholders such as {count} not yet filled in. It is read as
    // UTF-8.
    const char* text;
};

// The rows are a selection: a language without a row for some message is not checked for it here,
// and the order of the rows does not matter. Raw literals let a text hold quotes and parentheses,
// as in "Applied {code} ({percent}% off)", where the inner parenthesis does not end the literal
// because no quote follows it. A text containing a closing parenthesis directly before a quote
// would need a delimiter of its own.
const Verbatim kVerbatim[] = {
    // Parameterised messages.
    {"en", "startJourneyWith", "", R"(Start your journey with {appName})"},
    {"en", "resendCodeIn", "", R"(Resend code in {seconds}s)"},
    {"en", "noOrdersWithStatus", "", R"(No {status} orders found)"},
    {"en", "expiredOn", "", R"(Expired on {date})"},
    {"en", "getExtraDaysFree", "", R"(Get extra {days} days free)"},
    {"en", "expiresOn", "", R"(Expires on {date})"},
    {"en", "referralEarnUpTo", "",
        R"(Earn up to {percent}% on every new invitee's first paid order — credited instantly to your wallet.)"},
    {"en", "posterBonusDays", "", R"({days})"},
    {"en", "waitMinutesBeforeNextMessage", "", R"(Please wait {minutes} minutes before sending another message)"},
    {"en", "nextCheckIn", "", R"(Next check in {seconds}s)"},
    {"en", "pleaseWaitSeconds", "", R"(Please Wait... {seconds}s)"},
    {"en", "logEntryCount", "", R"({count} log entries)"},
    {"en", "referralShareText", "", R"(Use my referral code {code}: check official website {website})"},
    {"en", "referralShareTextWithDownload", "",
        R"(Use my referral code {code}: download directly from {downloadLink} or check official website {website})"},
    {"en", "promoApplied", "", R"(Applied {code} ({percent}% off))"},
    {"en", "promoCashbackPercent", "", R"({percent}% will be credited back to your wallet after payment.)"},
    {"en", "promoCashbackAmount", "", R"(Cashback of {amount} will be credited to your wallet after payment.)"},
    {"en", "aboutApp", "", R"(About {appName})"},
    {"en", "moreUnreadInInbox", "", R"({count} more unread in your inbox)"},
    {"en", "daysPackage", "", R"({days} Days Package)"},
    {"en", "monthlyUsageLimit", "", R"(Monthly Usage Limit: {usedGb}G/{capGb}G)"},
    {"en", "verificationAddress", "", R"({email})"},
    {"en", "cdnBlockedContact", "",
        R"(Network restricted. Cloudflare CDN is blocked in your region. For assistance, contact: {supportEmail})"},
    {"en", "shortenerBlockedContact", "",
        R"(Network restricted. URL shortener service is blocked in your region. For assistance, contact: {supportEmail})"},
    {"en", "genericErrorContact", "",
        R"(Connection failed due to an unknown error. Please try again. For assistance, contact: {supportEmail})"},
    {"en", "serverUnreachableContact", "",
        R"(Server is currently unreachable. Please try again later. For assistance, contact: {supportEmail})"},
    {"en", "contentDeliveryBlockedContact", "",
        R"(Network restricted. Content delivery services are blocked in your region. For assistance, contact: {supportEmail})"},
    {"en", "noNetworkContact", "",
        R"(No network connection. Please check your Wi-Fi or mobile data. For assistance, contact: {supportEmail})"},
    {"en", "passwordTooShort", "", R"(Password must be at least 8 characters)"},
    {"en", "subjectTooShort", "", R"(Subject must be at least 5 characters)"},
    {"de", "startJourneyWith", "", R"(Starten Sie Ihre Reise mit {appName})"},
    {"ja", "startJourneyWith", "", R"({appName}の旅を始めましょう)"},
    {"ko", "startJourneyWith", "", R"({appName}과(와) 함께 여정을 시작하세요)"},
    {"fa", "startJourneyWith", "", R"(سفر خود را با {appName} آغاز کنید)"},
    {"zh_SG", "startJourneyWith", "", R"(开启您的{appName}之旅)"},
    {"de", "resendCodeIn", "", R"(Code erneut senden in {seconds} s)"},
    {"id", "resendCodeIn", "", R"(Kirim ulang kode dalam {seconds}d)"},
    {"ja", "resendCodeIn", "", R"({seconds}秒後に再送)"},
    {"tr", "resendCodeIn", "", R"({seconds}s içinde tekrar gönder)"},
    {"de", "noOrdersWithStatus", "", R"(Keine {status}-Bestellungen gefunden)"},
    {"es", "noOrdersWithStatus", "", R"(No se encontraron pedidos {status})"},
    {"th", "noOrdersWithStatus", "", R"(ไม่พบคำสั่งซื้อ{status})"},
    {"ja", "noOrdersWithStatus", "", R"({status}の注文が見つかりません)"},
    {"ja", "expiresOn", "", R"(有効期限：{date})"},
    {"tr", "expiresOn", "", R"({date} tarihinde sona eriyor)"},
    {"ja", "expiredOn", "", R"({date}に期限切れ)"},
    {"tr", "expiredOn", "", R"({date} tarihinde sona erdi)"},
    {"zh_SG", "expiredOn", "", R"(已于{date}过期)"},
    {"id", "expiresOn", "", R"(Kadaluarsa pada {date})"},
    {"id", "expiredOn", "", R"(Kadaluarsa pada {date})"},
    {"fa", "getExtraDaysFree", "", R"({days} روز رایگان اضافی دریافت کنید)"},
    {"ja", "getExtraDaysFree", "", R"(追加で{days}日間無料)"},
    {"zh_SG", "getExtraDaysFree", "", R"(额外获得{days}天免费试用)"},
    {"ar", "referralEarnUpTo", "", R"(اكسب حتى {percent}٪ على أول طلب مدفوع لكل مدعو جديد — يُضاف فوراً إلى محفظتك.)"},
    {"fr", "referralEarnUpTo", "",
        R"(Gagnez jusqu’à {percent} % sur la première commande payée de chaque nouvel invité, crédité instantanément sur votre portefeuille.)"},
    {"tr", "referralEarnUpTo", "",
        R"(Davet ettiğiniz her yeni kullanıcının ilk ödemeli siparişinden %{percent}'e kadar kazanın — anında cüzdanınıza yatırılır.)"},
    {"zh_SG", "referralEarnUpTo", "",
        R"(你邀请的每位新用户首次付费下单，你最高可获得 {percent}% 的奖励，即时存入你的钱包。)"},
    {"ja", "waitMinutesBeforeNextMessage", "", R"(メッセージを送信する前に{minutes}分お待ちください)"},
    {"tr", "waitMinutesBeforeNextMessage", "", R"(Başka bir mesaj göndermeden önce lütfen {minutes} dakika bekleyin)"},
    {"de", "nextCheckIn", "", R"(Nächste Prüfung in {seconds} s)"},
    {"ja", "nextCheckIn", "", R"({seconds}秒後に再確認します)"},
    {"tr", "nextCheckIn", "", R"(Sonraki kontrol: {seconds} sn)"},
    {"zh_SG", "pleaseWaitSeconds", "", R"(请稍候... {seconds} 秒)"},
    {"zh", "pleaseWaitSeconds", "", R"(請稍候… {seconds} 秒)"},
    {"km", "logEntryCount", "", R"(កំណត់ហេតុ {count} ធាតុ)"},
    {"ja", "logEntryCount", "", R"({count}件のログ)"},
    {"tr", "referralShareText", "", R"({code} tavsiye kodumu kullanın: resmi web sitesi {website})"},
    {"fr", "referralShareText", "", R"(Utilisez mon code de parrainage {code} : consultez le site officiel {website})"},
    {"ja", "referralShareText", "", R"(私の紹介コード {code} をご利用ください：公式サイト {website} をご確認ください)"},
    {"tr", "referralShareTextWithDownload", "",
        R"({code} tavsiye kodumu kullanın: {downloadLink} adresinden doğrudan indirin veya resmi web sitesine bakın: {website})"},
    {"ja", "referralShareTextWithDownload", "",
        R"(私の紹介コード {code} をご利用ください：{downloadLink} から直接ダウンロードするか、公式サイト {website} をご確認ください)"},
    {"de", "promoApplied", "", R"({code} angewendet ({percent}% Rabatt))"},
    {"tr", "promoApplied", "", R"({code} uygulandı (%{percent} indirim))"},
    {"ar", "promoApplied", "", R"(تم تطبيق {code} (خصم {percent}٪))"},
    {"zh", "promoApplied", "", R"(已套用 {code}（{percent}% 折扣）)"},
    {"tr", "promoCashbackPercent", "", R"(Ödemeden sonra %{percent} cüzdanınıza iade edilecek.)"},
    {"es", "promoCashbackPercent", "", R"(El {percent}% se acreditará a tu billetera después del pago.)"},
    {"ja", "promoCashbackAmount", "", R"(支払い後、{amount}のキャッシュバックがウォレットに入金されます。)"},
    {"zh_SG", "promoCashbackAmount", "", R"(付款后将返现 {amount} 至您的钱包。)"},
    {"ja", "aboutApp", "", R"({appName}について)"},
    {"ko", "aboutApp", "", R"({appName} 소개)"},
    {"tr", "aboutApp", "", R"({appName} Hakkında)"},
    {"zh", "aboutApp", "", R"(關於{appName})"},
    {"de", "moreUnreadInInbox", "", R"(Weitere ungelesene Mitteilungen in Ihrem Posteingang: {count})"},
    {"ja", "moreUnreadInInbox", "", R"(受信トレイにあと {count} 件の未読通知があります)"},
    {"bn", "moreUnreadInInbox", "", R"(আপনার ইনবক্সে আরও {count}টি অপঠিত বিজ্ঞপ্তি আছে)"},
    {"de", "daysPackage", "", R"({days}-Tage-Paket)"},
    {"fr", "daysPackage", "", R"(Forfait {days} jours)"},
    {"ru", "daysPackage", "", R"(Пакет на {days} дней)"},
    {"zh_SG", "daysPackage", "", R"({days}天套餐)"},
    {"fr", "monthlyUsageLimit", "", R"(Limite d'utilisation mensuelle : {usedGb}G/{capGb}G)"},
    {"ja", "monthlyUsageLimit", "", R"(月間利用上限：{usedGb}G/{capGb}G)"},
    {"my", "monthlyUsageLimit", "", R"(လစဉ်အသုံးပြုမှုကန့်သတ်ချက်- {usedGb}G/{capGb}G)"},
    {"en", "aboutDescription", "",
        R"({appName} runs on a security protocol we researched and built ourselves, layered on top of several proven mainstream protocols — tuned so privacy and steadiness come before raw speed. By design it keeps us blind: your activity isn't ours to see or keep, and the only thing stored to bring you back is your sign-in credential, held solely as an irreversible hash. We would rather a connection be quiet and sure than merely quick.)"},
    {"zh_SG", "aboutDescription", "",
        R"({appName} 运行在我们自研的安全协议之上——它构建在多种成熟主流协议的基础上，并刻意让隐私与稳定优先于一味求快。其设计从根上让我们“看不见”：你的活动不归我们查看或留存，唯一为你下次登录保存的，只有经不可逆哈希处理的登录凭据。我们宁愿连接安静而笃定，也不愿它只是快。)"},
    {"de", "aboutDescription", "",
        R"({appName} ist ein VPN-Client von Brenmoor, der Kontoverwaltung, Serverauswahl, Mitgliedschaft, Mitteilungen und Verbindungssteuerung in einer App vereint. Verfügbarkeit und Netzwerkschutz hängen von Brenmoors Produktions-Backend, Serverinfrastruktur und nativem VPN-Tunnel ab. Demo-Builds verwenden simulierte Verbindungen und sind kein aktiver VPN-Dienst.)"},
    {"zh", "expiresOn", "", R"(到期日期：{date})"},
    {"zh_SG", "expiresOn", "", R"(到期日期：{date})"},
    {"zh", "monthlyUsageLimit", "", R"(每月用量上限：{usedGb}G/{capGb}G)"},
    {"zh_SG", "monthlyUsageLimit", "", R"(每月用量上限：{usedGb}G/{capGb}G)"},
    {"ms", "aboutApp", "", R"(Tentang {appName})"},
    {"ms", "logEntryCount", "", R"({count} entri log)"},
    {"id", "logEntryCount", "", R"({count} entri log)"},
    {"jv", "logEntryCount", "", R"({count} entri log)"},
    {"ar", "logEntryCount", "", R"({count} إدخال سجل)"},
    {"en", "dayUnit", "one", R"(day)"},
    {"en", "dayUnit", "other", R"(days)"},
    {"en", "hourUnit", "one", R"(hour)"},
    {"en", "hourUnit", "other", R"(hours)"},
    {"en", "minuteUnit", "one", R"(minute)"},
    {"en", "minuteUnit", "other", R"(minutes)"},
    {"en", "daysRemaining", "=0", R"(Expired)"},
    {"en", "daysRemaining", "=1", R"(1 day remaining)"},
    {"en", "daysRemaining", "other", R"({count} days remaining)"},
    {"en", "hoursRemaining", "", R"({count}h remaining)"},
    {"en", "minutesRemaining", "", R"({count}m remaining)"},
    {"en", "daysAgo", "", R"({count}d ago)"},
    {"en", "hoursAgo", "", R"({count}h ago)"},
    {"en", "minutesAgo", "", R"({count}m ago)"},
    {"en", "serversAvailable", "=0", R"(No servers)"},
    {"en", "serversAvailable", "=1", R"(1 server available)"},
    {"en", "serversAvailable", "other", R"({count} servers available)"},
    {"en", "daysShort", "", R"({value}d)"},
    {"en", "hoursShort", "", R"({value}h)"},
    {"en", "minutesShort", "", R"({count}m)"},
    // Count and plural messages.
    {"ar", "daysRemaining", "=0", R"(منتهية الصلاحية)"},
    {"ar", "daysRemaining", "=1", R"(يوم واحد متبقي)"},
    {"ar", "daysRemaining", "=2", R"(يومان متبقيان)"},
    {"ar", "daysRemaining", "few", R"({count} أيام متبقية)"},
    {"ar", "daysRemaining", "many", R"({count} يوماً متبقياً)"},
    {"ar", "daysRemaining", "other", R"({count} يوم متبقي)"},
    {"ar", "serversAvailable", "=0", R"(لا توجد خوادم)"},
    {"ar", "serversAvailable", "=1", R"(خادم واحد متاح)"},
    {"ar", "serversAvailable", "=2", R"(خادمان متاحان)"},
    {"ar", "serversAvailable", "few", R"({count} خوادم متاحة)"},
    {"ar", "serversAvailable", "many", R"({count} خادماً متاحاً)"},
    {"ar", "serversAvailable", "other", R"({count} خادم متاح)"},
    {"ru", "daysRemaining", "=0", R"(Истек)"},
    {"ru", "daysRemaining", "=1", R"(Остался 1 день)"},
    {"ru", "daysRemaining", "few", R"(Осталось {count} дня)"},
    {"ru", "daysRemaining", "many", R"(Осталось {count} дней)"},
    {"ru", "daysRemaining", "other", R"(Осталось {count} дней)"},
    {"ru", "serversAvailable", "=0", R"(Нет серверов)"},
    {"ru", "serversAvailable", "=1", R"(1 сервер доступен)"},
    {"ru", "serversAvailable", "few", R"({count} сервера доступно)"},
    {"ru", "serversAvailable", "many", R"({count} серверов доступно)"},
    {"ru", "serversAvailable", "other", R"({count} серверов доступно)"},
    {"de", "daysRemaining", "=0", R"(Abgelaufen)"},
    {"de", "daysRemaining", "=1", R"(1 Tag verbleibend)"},
    {"de", "daysRemaining", "other", R"({count} Tage verbleibend)"},
    {"de", "serversAvailable", "=0", R"(Keine Server)"},
    {"de", "serversAvailable", "=1", R"(1 Server verfügbar)"},
    {"de", "serversAvailable", "other", R"({count} Server verfügbar)"},
    {"fil", "daysRemaining", "=0", R"(Nag-expire na)"},
    {"fil", "daysRemaining", "=1", R"(1 araw na natitira)"},
    {"fil", "daysRemaining", "other", R"({count} araw na natitira)"},
    {"fil", "serversAvailable", "=0", R"(Walang server)"},
    {"fil", "serversAvailable", "=1", R"(1 server na available)"},
    {"fil", "serversAvailable", "other", R"({count} server na available)"},
    {"ja", "daysRemaining", "=0", R"(期限切れ)"},
    {"ja", "daysRemaining", "=1", R"(残り1日)"},
    {"ja", "daysRemaining", "other", R"(残り{count}日)"},
    {"ja", "serversAvailable", "=0", R"(サーバーなし)"},
    {"ja", "serversAvailable", "=1", R"(1台のサーバーが利用可能)"},
    {"ja", "serversAvailable", "other", R"({count}台のサーバーが利用可能)"},
    {"bn", "daysRemaining", "=0", R"(মেয়াদ শেষ)"},
    {"bn", "daysRemaining", "=1", R"(১ দিন বাকি)"},
    {"bn", "daysRemaining", "other", R"({count} দিন বাকি)"},
    {"bn", "serversAvailable", "=0", R"(কোনো সার্ভার নেই)"},
    {"bn", "serversAvailable", "=1", R"(১টি সার্ভার উপলব্ধ)"},
    {"bn", "serversAvailable", "other", R"({count}টি সার্ভার উপলব্ধ)"},
    {"zh_SG", "daysRemaining", "=0", R"(已过期)"},
    {"zh_SG", "daysRemaining", "=1", R"(剩余1天)"},
    {"zh_SG", "daysRemaining", "other", R"(剩余{count}天)"},
    {"zh_SG", "serversAvailable", "=0", R"(暂无服务器)"},
    {"zh_SG", "serversAvailable", "=1", R"(1个可用服务器)"},
    {"zh_SG", "serversAvailable", "other", R"({count}个可用服务器)"},
    {"zh", "daysRemaining", "=0", R"(已到期)"},
    {"zh", "daysRemaining", "=1", R"(剩餘1天)"},
    {"zh", "daysRemaining", "other", R"(剩餘{count}天)"},
    {"zh", "serversAvailable", "=0", R"(沒有可用伺服器)"},
    {"zh", "serversAvailable", "=1", R"(1個可用伺服器)"},
    {"zh", "serversAvailable", "other", R"({count}個可用伺服器)"},
    {"ar", "hoursRemaining", "", R"(متبقي {count} ساعة)"},
    {"de", "hoursRemaining", "", R"({count} Stunden verbleibend)"},
    {"es", "hoursRemaining", "", R"({count}h restantes)"},
    {"pt", "hoursRemaining", "", R"({count}h restantes)"},
    {"id", "hoursRemaining", "", R"({count}j tersisa)"},
    {"ja", "hoursRemaining", "", R"(残り{count}時間)"},
    {"ru", "hoursRemaining", "", R"(Осталось {count}ч)"},
    {"vi", "hoursRemaining", "", R"(Còn {count} giờ)"},
    {"zh_SG", "hoursRemaining", "", R"(剩余{count}小时)"},
    {"ar", "minutesRemaining", "", R"(متبقي {count} دقيقة)"},
    {"de", "minutesRemaining", "", R"({count} Minuten verbleibend)"},
    {"es", "minutesRemaining", "", R"({count}min restantes)"},
    {"pt", "minutesRemaining", "", R"({count}min restantes)"},
    {"ja", "minutesRemaining", "", R"(残り{count}分)"},
    {"ru", "minutesRemaining", "", R"(Осталось {count}м)"},
    {"tr", "minutesRemaining", "", R"({count}dk kaldı)"},
    {"ar", "daysAgo", "", R"(منذ {count}ي)"},
    {"de", "daysAgo", "", R"(Vor {count} Tg.)"},
    {"es", "daysAgo", "", R"(hace {count}d)"},
    {"fr", "daysAgo", "", R"(Il y a {count} j)"},
    {"id", "daysAgo", "", R"({count}h lalu)"},
    {"ms", "daysAgo", "", R"({count}h yang lalu)"},
    {"tr", "daysAgo", "", R"({count}g önce)"},
    {"zh", "daysAgo", "", R"({count}天前)"},
    {"zh_SG", "daysAgo", "", R"({count}天前)"},
    {"ar", "hoursAgo", "", R"(منذ {count} ساعة)"},
    {"de", "hoursAgo", "", R"(Vor {count} Std.)"},
    {"es", "hoursAgo", "", R"(hace {count}h)"},
    {"fr", "hoursAgo", "", R"(Il y a {count} h)"},
    {"id", "hoursAgo", "", R"({count} jam lalu)"},
    {"pt", "hoursAgo", "", R"({count}h atrás)"},
    {"ru", "hoursAgo", "", R"({count} часов назад)"},
    {"ar", "minutesAgo", "", R"(منذ {count} د)"},
    {"de", "minutesAgo", "", R"(Vor {count} Min.)"},
    {"es", "minutesAgo", "", R"(hace {count} min)"},
    {"fr", "minutesAgo", "", R"(Il y a {count} min)"},
    {"it", "minutesAgo", "", R"({count} min fa)"},
    {"ru", "minutesAgo", "", R"({count}м назад)"},
    {"tr", "minutesAgo", "", R"({count}d önce)"},
    {"de", "daysShort", "", R"({value} Tage)"},
    {"es", "daysShort", "", R"({value} días)"},
    {"ja", "daysShort", "", R"({value}日)"},
    {"ru", "daysShort", "", R"({value}д)"},
    {"tr", "daysShort", "", R"({value}g)"},
    {"de", "hoursShort", "", R"({value} Stunden)"},
    {"ms", "hoursShort", "", R"({value}j)"},
    {"ja", "hoursShort", "", R"({value}時間)"},
    {"ru", "hoursShort", "", R"({value}ч)"},
    {"tr", "hoursShort", "", R"({value}s)"},
    {"de", "minutesShort", "", R"({count} Minuten)"},
    {"fr", "minutesShort", "", R"({count} minutes)"},
    {"ms", "minutesShort", "", R"({count}m)"},
    {"ru", "minutesShort", "", R"({count}м)"},
    {"tr", "minutesShort", "", R"({count}d)"},
    {"zh_SG", "minutesShort", "", R"({count}分钟)"},
    {"zh", "minutesShort", "", R"({count}分鐘)"},
    // Unit words and Javanese.
    {"de", "dayUnit", "other", R"(Tage)"},
    {"de", "hourUnit", "other", R"(Stunden)"},
    {"de", "minuteUnit", "other", R"(Minuten)"},
    {"ja", "dayUnit", "other", R"(日)"},
    {"ja", "hourUnit", "other", R"(時間)"},
    {"ja", "minuteUnit", "other", R"(分)"},
    {"es", "dayUnit", "other", R"(días)"},
    {"es", "hourUnit", "other", R"(horas)"},
    {"es", "minuteUnit", "other", R"(minutos)"},
    {"pt", "dayUnit", "other", R"(dias)"},
    {"pt", "hourUnit", "other", R"(horas)"},
    {"pt", "minuteUnit", "other", R"(minutos)"},
    {"zh", "dayUnit", "other", R"(天)"},
    {"zh_SG", "dayUnit", "other", R"(天)"},
    {"zh_SG", "hourUnit", "other", R"(小时)"},
    {"zh_SG", "minuteUnit", "other", R"(分钟)"},
    {"zh", "minuteUnit", "other", R"(分鐘)"},
    {"fa", "dayUnit", "one", R"(روز)"},
    {"fa", "dayUnit", "other", R"(روز)"},
    {"fa", "hourUnit", "one", R"(ساعت)"},
    {"fa", "hourUnit", "other", R"(ساعت)"},
    {"fa", "minuteUnit", "one", R"(دقیقه)"},
    {"fa", "minuteUnit", "other", R"(دقیقه)"},
    {"id", "dayUnit", "one", R"(hari)"},
    {"id", "dayUnit", "other", R"(hari)"},
    {"id", "hourUnit", "one", R"(jam)"},
    {"id", "hourUnit", "other", R"(jam)"},
    {"id", "minuteUnit", "one", R"(menit)"},
    {"id", "minuteUnit", "other", R"(menit)"},
    {"ms", "dayUnit", "one", R"(hari)"},
    {"ms", "dayUnit", "other", R"(hari)"},
    {"ms", "hourUnit", "one", R"(jam)"},
    {"ms", "hourUnit", "other", R"(jam)"},
    {"ms", "minuteUnit", "one", R"(minit)"},
    {"ms", "minuteUnit", "other", R"(minit)"},
    {"tr", "dayUnit", "one", R"(gün)"},
    {"tr", "dayUnit", "other", R"(gün)"},
    {"tr", "hourUnit", "one", R"(saat)"},
    {"tr", "hourUnit", "other", R"(saat)"},
    {"tr", "minuteUnit", "one", R"(dakika)"},
    {"tr", "minuteUnit", "other", R"(dakika)"},
    {"hi", "dayUnit", "one", R"(दिन)"},
    {"hi", "dayUnit", "other", R"(दिन)"},
    {"hi", "hourUnit", "one", R"(घंटा)"},
    {"hi", "hourUnit", "other", R"(घंटे)"},
    {"hi", "minuteUnit", "one", R"(मिनट)"},
    {"hi", "minuteUnit", "other", R"(मिनट)"},
    {"ru", "dayUnit", "one", R"(день)"},
    {"ru", "dayUnit", "few", R"(дня)"},
    {"ru", "dayUnit", "many", R"(дней)"},
    {"ru", "dayUnit", "other", R"(дней)"},
    {"ru", "hourUnit", "one", R"(час)"},
    {"ru", "hourUnit", "few", R"(часа)"},
    {"ru", "hourUnit", "many", R"(часов)"},
    {"ru", "hourUnit", "other", R"(часов)"},
    {"ru", "minuteUnit", "one", R"(минута)"},
    {"ru", "minuteUnit", "few", R"(минуты)"},
    {"ru", "minuteUnit", "many", R"(минут)"},
    {"ru", "minuteUnit", "other", R"(минут)"},
    {"ar", "dayUnit", "zero", R"(يوم)"},
    {"ar", "dayUnit", "one", R"(يوم)"},
    {"ar", "dayUnit", "two", R"(يومان)"},
    {"ar", "dayUnit", "few", R"(أيام)"},
    {"ar", "dayUnit", "many", R"(يوماً)"},
    {"ar", "dayUnit", "other", R"(يوم)"},
    {"ar", "hourUnit", "zero", R"(ساعة)"},
    {"ar", "hourUnit", "one", R"(ساعة)"},
    {"ar", "hourUnit", "two", R"(ساعتان)"},
    {"ar", "hourUnit", "few", R"(ساعات)"},
    {"ar", "hourUnit", "many", R"(ساعة)"},
    {"ar", "hourUnit", "other", R"(ساعة)"},
    {"ar", "minuteUnit", "zero", R"(دقيقة)"},
    {"ar", "minuteUnit", "one", R"(دقيقة)"},
    {"ar", "minuteUnit", "two", R"(دقيقتان)"},
    {"ar", "minuteUnit", "few", R"(دقائق)"},
    {"ar", "minuteUnit", "many", R"(دقيقة)"},
    {"ar", "minuteUnit", "other", R"(دقيقة)"},
    {"jv", "daysRemaining", "=1", R"(1 dina isih)"},
    {"jv", "daysRemaining", "other", R"({count} dina isih)"},
};

// The shell's, settings' and common messages by their English text; three
// texts belong to two messages each.
const char* const kShellEnglish[] = {
    R"(Account service)",
    R"(App ready)",
    R"(Connection engine)",
    R"(Dashboard)",
    R"(Move unseen. Stay protected.)",
    R"(Profile)",
    R"(Public configuration)",
    R"(Quorval)",
    R"(Quorval)",
    R"(Shop)",
    R"(All)",
    R"(Apr)",
    R"(Aug)",
    R"(Cancel)",
    R"(Close)",
    R"(Continue)",
    R"(Copied to clipboard)",
    R"(Dec)",
    R"(Error)",
    R"(Feb)",
    R"(Go to Dashboard)",
    R"(Jan)",
    R"(Jul)",
    R"(Jun)",
    R"(Just now)",
    R"(Mar)",
    R"(May)",
    R"(Name)",
    R"(Name)",
    R"(Nov)",
    R"(Oct)",
    R"(Please wait)",
    R"(Refresh)",
    R"(Required)",
    R"(Retry)",
    R"(Sep)",
    R"(Something went wrong)",
    R"(Status)",
    R"(Try Again)",
    R"(View all)",
    R"(View Details)",
    R"(About)",
    R"(Dark)",
    R"(Developer mode activated)",
    R"(Homepage)",
    R"(Language)",
    R"(Light)",
    R"(Select Language)",
    R"(Settings)",
    R"(System)",
    R"(System)",
    R"(System Default)",
    R"(Version)",
};

// Reads one text out of a message's value, which is either a string or an object that maps plural
// forms to strings. The caller must know which of the two it has: an empty form expects the
// string, and another form expects the object. With the form "few", the Russian dayUnit gives
// "дня"; with an empty form, appName gives the name itself.
QString textOf(const Json& value, const std::string& form)
{
    // Both branches are existing constant values, so the reference binds to the data without
    // copying it. A missing form makes at() throw, which is why the table test checks for the form
    // first.
    const Json& text = form.empty() ? value : value.at(form);
    // The conversion throws if the value is not a string, for instance when an empty form is used
    // on a plural message.
    return QString::fromStdString(text.get<std::string>());
}

} // namespace

// Checks the shape of each value before its text, so that a message which changed from a plain
// text to plural forms, or back, is reported as a failed expectation and not as an exception from
// textOf. A wrong wording lets the loop go on to the next row, but a missing message or a wrong
// shape ends the test at that row.
TEST(VerbatimTexts, AreReproduced)
{
    const L10nData& data = l10nData();
    for (const Verbatim& row : kVerbatim) {
        // The trace names the row in each failure, for example "ar dayUnit few"; without it a
        // failure would show only the loop's line. The first operand has to be a std::string,
        // since two C strings cannot be added.
        SCOPED_TRACE(std::string(row.code) + " " + row.id + " " + row.form);
        // The lookup gives a pointer, which is null if there is nothing for this code and id.
        const Json* value = data.value(row.code, row.id);
        // This has to be an ASSERT, because the lines after it dereference the pointer.
        ASSERT_NE(value, nullptr);
        // Looks at the first character of the form: the empty form starts with the terminating
        // zero and goes to the else branch, while "other" or "=0" goes in here.
        if (*row.form) {
            ASSERT_TRUE(value->is_object());
            // Makes a missing form a readable failure with the row's trace, before textOf would
            // throw on it.
            ASSERT_TRUE(value->contains(row.form));
        } else {
            // A message that has gained plural forms stops here, and its row then has to be split
            // into one row for each form.
            ASSERT_TRUE(value->is_string());
        }
        // Both sides go through comparable, so a no-break space or a non-joiner in only one of
        // them makes no difference. Placeholders are compared as ordinary characters, so renaming
        // {count} in the data fails here as well.
        EXPECT_EQ(comparable(textOf(*value, row.form)), comparable(QString::fromUtf8(row.text)));
    }
}

// Works from the texts to the messages, without ids: it gathers the plain messages whose English
// text is in the table and demands the same texts the same number of times. The texts are compared
// exactly as stored, without comparable.
TEST(VerbatimTexts, ShellMessagesHaveTheirEnglishTexts)
{
    // A multiset, because "Quorval", "Name" and "System" stand in the table twice. A set would
    // fold each pair into one and would not notice if one of the two messages disappeared.
    std::multiset<std::string> expected;
    for (const char* text : kShellEnglish)
        expected.insert(text);
    // Collects with repetition as well, so that the comparison below covers how often a text
    // occurs and not just whether it does.
    std::multiset<std::string> found;
    // This runs over the messages of all areas. A new plain message elsewhere that has the English
    // text "Name" would therefore be counted too.
    for (const Message& message : l10nData().messages) {
        // Messages of another kind are left out even if their English text matches, and so are
        // plain messages whose text is not in the table.
        if (expected.contains(message.english) && message.kind == "plain")
            found.insert(message.english);
    }
    // Fails in both directions. If one of the two "System" messages is reworded, one is found
    // where two are expected; if a third plain message reads "System", three are found. In the
    // second case the table needs another entry and the count below has to go up with it.
    EXPECT_EQ(found, expected);
    // Counts repeated texts, so 53 entries stand for 50 different texts. This guards the table
    // itself: if the single entry "Shop" were deleted, its message would no longer be collected
    // either, and the comparison above would still pass.
    EXPECT_EQ(expected.size(), 53u);
}

// The application has two names in the data, appName and appTitle, and they follow different
// rules. German has "Quorval" for both, Hindi has its own script for appName but "Quorval" for
// appTitle, and Japanese has its own script for both.
TEST(VerbatimTexts, ApplicationNames)
{
    // The languages that write appName in their own script; a language without an entry is
    // expected to use "Quorval". Both Chinese codes have the same spelling, but each needs its
    // entry because the lookup is by the full code.
    const std::map<std::string, std::string> native
        = {{"ar", "كوورفال"}, {"bn", "কোয়রভাল"}, {"fa", "کوروال"}, {"hi", "क्वोरवाल"}, {"ja", "クオルヴァ"},
            {"km", "គ្វរវ៉ាល"}, {"ko", "쿼르발"}, {"my", "ကွော်ဗယ်"}, {"ru", "Кворвал"}, {"ta", "குவோர்வல்"}, {"te", "క్వోర్వల్"},
            {"th", "ควอร์วัล"}, {"ur", "کوارول"}, {"zh", "夸沃瓦尔"}, {"zh_SG", "夸沃瓦尔"}};
    // The languages whose title is in their own script too. Each code here must also be a key of
    // the map above: a code with no native name would fall back to "Quorval", and its entry here
    // would have no effect.
    const std::set<std::string> nativeTitle = {"ar", "ja", "ko", "ru", "zh", "zh_SG"};
    const L10nData& data = l10nData();
    // The languages come from the data and not from the tables, so a newly added language is
    // checked at once and must use "Quorval" until it gets an entry above.
    for (const std::string& code : data.languages) {
        SCOPED_TRACE(code);
        const auto found = native.find(code);
        // Falls back to the Latin spelling for languages without an entry. The map is constant, so
        // operator[], which inserts missing keys, could not be used here.
        const std::string name = found != native.end() ? found->second : "Quorval";
        // The empty form tells textOf that the value is a plain string.
        EXPECT_EQ(comparable(textOf(*data.value(code, "appName"), "")), comparable(QString::fromStdString(name)));
        // Reuses the name chosen above, so for the languages in nativeTitle the title has to be
        // the same word as appName. For Bengali, name is the native word but title is still
        // "Quorval".
        const std::string title = nativeTitle.contains(code) ? name : "Quorval";
        EXPECT_EQ(comparable(textOf(*data.value(code, "appTitle"), "")), comparable(QString::fromStdString(title)));
    }
}

// The four start-up messages are to be left in English in each language but the two Chinese ones.
// A well-meant translation into German, for example, breaks this test and not merely a style rule.
TEST(VerbatimTexts, LandingChecksStayEnglishButInChinese)
{
    const L10nData& data = l10nData();
    // The ids are listed by hand, so a further check on the landing screen is covered only once
    // its id is added here.
    for (const char* id : {"appReady", "accountService", "publicConfiguration", "connectionEngine"}) {
        const Message* message = data.message(id);
        // Has to end the test on a missing message, as the loop below reads its English text
        // through the pointer.
        ASSERT_NE(message, nullptr) << id;
        for (const std::string& code : data.languages) {
            // The text is compared without comparable, so here even a different kind of space in a
            // language's text counts as a difference.
            const std::string text = mainText(*data.value(code, id));
            // Both codes are named in full; a third Chinese variant would count as a language that
            // stays English until it is added to this condition.
            if (code == "zh" || code == "zh_SG") {
                // Asks only that the text differs from the English one. The Chinese wording itself
                // is not fixed by this test.
                EXPECT_NE(text, message->english) << code << " " << id;
            } else {
                // Doubles as a check that English agrees with itself: for "en" the looked-up text
                // is compared with the message's own English text.
                EXPECT_EQ(text, message->english) << code << " " << id;
            }
        }
    }
}

// Fixes the key characters of the label and leaves the rest of the wording free. The two scripts
// are tested separately because they differ in the character for "net", 網 or 网, while 官 is the
// same in both.
TEST(VerbatimTexts, ChineseHomepageSaysOfficialWebsite)
{
    const QString traditional = textOf(*l10nData().value("zh", "homepage"), "");
    const QString simplified = textOf(*l10nData().value("zh_SG", "homepage"), "");
    // Both the short 官網 and the longer 官方網站 pass. A text with the simplified 网 fails, which shows
    // up a simplified text copied into the traditional data.
    EXPECT_TRUE(traditional.startsWith(QStringLiteral("官")) && traditional.contains(QStringLiteral("網")))
        << traditional.toStdString();
    // The mirror of the check above: 官网 and 官方网站 pass, and a text with the traditional 網 fails.
    EXPECT_TRUE(simplified.startsWith(QStringLiteral("官")) && simplified.contains(QStringLiteral("网")))
        << simplified.toStdString();
}

// The unit words and the time-left and server-count messages have exactly
// the forms their language needs.
TEST(VerbatimTexts, PluralMessagesHaveTheFormsOfTheirLanguage)
{
    // Persian, Indonesian, Malay and Turkish carry a one form with the same
    // word as the other form, although the rules of Indonesian and Malay
    // never pick it. The languages whose one takes the singular ("1 jour",
    // "1 Tag") carry it too.
    const std::map<std::string, std::set<std::string>> unitForms = {{"en", {"one", "other"}}, {"fa", {"one", "other"}},
        {"id", {"one", "other"}}, {"ms", {"one", "other"}}, {"tr", {"one", "other"}}, {"hi", {"one", "other"}},
        {"de", {"one", "other"}}, {"es", {"one", "other"}}, {"fr", {"one", "other"}}, {"it", {"one", "other"}},
        {"pt", {"one", "other"}}, {"ta", {"one", "other"}}, {"te", {"one", "other"}}, {"ur", {"one", "other"}},
        {"ru", {"one", "few", "many", "other"}}, {"ar", {"zero", "one", "two", "few", "many", "other"}}};
    // These messages have exact forms for the small numbers, since zero has a wording of its own
    // ("Expired", "No servers"). That is why Arabic has =0, =1 and =2 here but zero, one and two
    // in the unit words, which are chosen by plural category alone. Languages not listed get the
    // default set in the loop below.
    const std::map<std::string, std::set<std::string>> countForms
        = {{"ar", {"=0", "=1", "=2", "few", "many", "other"}}, {"ru", {"=0", "=1", "few", "many", "other"}}};
    const L10nData& data = l10nData();
    // Reduces a message to the set of its form names. The texts are ignored, and since a set is
    // sorted, the order of the forms in the data does not matter.
    auto keys = [](const Json& value) {
        std::set<std::string> out;
        // The binding has to name both parts of the entry, although only the key is used.
        for (const auto& [key, text] : value.items())
            out.insert(key);
        return out;
    };
    // A language that is in the data but in neither table is still checked, against the two
    // default sets.
    for (const std::string& code : data.languages) {
        const auto unit = unitForms.find(code);
        // A language without an entry needs only the other form, as with Japanese, where one word
        // serves for each number. If a new language tells one day from several, it must be added
        // to unitForms.
        const std::set<std::string> expectedUnit
            = unit != unitForms.end() ? unit->second : std::set<std::string> {"other"};
        // The three unit words share one expected set, so a form added to one of them has to be
        // added to the other two as well.
        for (const char* id : {"dayUnit", "hourUnit", "minuteUnit"}) {
            // Equality fails on an extra form just as on a missing one. A "few" form in English
            // would be reported although nothing is missing.
            EXPECT_EQ(keys(*data.value(code, id)), expectedUnit) << code << " " << id;
        }
        const auto count = countForms.find(code);
        // The default is the English pattern: "No servers" for 0, "1 server available" for 1 and
        // "{count} servers available" for the rest. It covers the languages without few or many
        // forms.
        const std::set<std::string> expectedCount
            = count != countForms.end() ? count->second : std::set<std::string> {"=0", "=1", "other"};
        for (const char* id : {"daysRemaining", "serversAvailable"}) {
            // Only the names of the forms are compared here; the wording of some of them is fixed
            // by the table at the top.
            EXPECT_EQ(keys(*data.value(code, id)), expectedCount) << code << " " << id;
        }
    }
}

// Bengali, Persian, Burmese and Khmer write the fixed numbers of their
// texts in their own digits; every other language in ASCII. Placeholders
// are a different matter: the number a message inserts is always ASCII.
TEST(VerbatimTexts, FixedNumbersUseTheLanguagesDigits)
{
    // Maps a language to its own digits for 1 and 8, in that order. They are the digits needed
    // below: 8 from the password's minimum length and 1 from the form for exactly one day or
    // server.
    const std::map<std::string, std::pair<QString, QString>> ownDigits
        = {{"bn", {QStringLiteral("১"), QStringLiteral("৮")}}, {"fa", {QStringLiteral("۱"), QStringLiteral("۸")}},
            {"my", {QStringLiteral("၁"), QStringLiteral("၈")}}, {"km", {QStringLiteral("១"), QStringLiteral("៨")}}};
    const L10nData& data = l10nData();
    for (const std::string& code : data.languages) {
        SCOPED_TRACE(code);
        // The minimum length of 8 is written into this text by hand in each language and is not a
        // placeholder, so its digit depends on the translation.
        const QString password = textOf(*data.value(code, "passwordTooShort"), "");
        // Read for each language but used only in the ASCII branch, because the table above holds
        // no own digits for 5.
        const QString subject = textOf(*data.value(code, "subjectTooShort"), "");
        const auto own = ownDigits.find(code);
        // Languages with ASCII digits are checked on the two length texts alone. Their =1 forms
        // cannot be held to a digit, because some write the number as a word: the Arabic one for a
        // single day says "واحد" and has no numeral at all.
        if (own == ownDigits.end()) {
            EXPECT_TRUE(password.contains(QLatin1Char('8'))) << password.toStdString();
            EXPECT_TRUE(subject.contains(QLatin1Char('5'))) << subject.toStdString();
            // Skips the own-digit checks, which would dereference the end iterator for a language
            // without an entry.
            continue;
        }
        // Second is the digit 8, so for Bengali this looks for ৮.
        EXPECT_TRUE(password.contains(own->second.second)) << password.toStdString();
        // Needed besides the check above: a text holding both ৮ and 8 would satisfy that one
        // alone.
        EXPECT_FALSE(password.contains(QLatin1Char('8'))) << password.toStdString();
        // Both messages state the number one in their =1 form, so they show the own digit for 1 in
        // two separate texts.
        for (const char* id : {"daysRemaining", "serversAvailable"}) {
            // The =1 form is the right one to look at, because its number is written out, as in "১
            // দিন বাকি". The other form has {count} in that place, which holds no digit until it
            // is filled in.
            const QString one = textOf(*data.value(code, id), "=1");
            // First is the digit 1. The id is part of the message because the trace names only the
            // language.
            EXPECT_TRUE(one.contains(own->second.first)) << id << ": " << one.toStdString();
            // Fails if a translator wrote the ASCII 1 here, even next to the language's own digit.
            EXPECT_FALSE(one.contains(QLatin1Char('1'))) << id << ": " << one.toStdString();
        }
    }
}
