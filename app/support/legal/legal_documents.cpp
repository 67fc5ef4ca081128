#include "support/legal/legal_documents.h"

#include "api/api_provider.h"
#include "api/records/legal_document.h"
#include "core/app_constants.h"
#include "core/provider_tree.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/support_logging.h"
#include "ui/messenger/app_dialog.h"
#include "ui/messenger/modal_route.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

namespace quorval {

namespace {

const QUrl kSheetUrl(QStringLiteral("qrc:/Quorval/Support/legal/LegalSheet.qml"));

// The dialog's content and action come from a small holder made per
// opening, so that two open dialogs keep their own texts.
void openLegalSheet(QQuickItem* context, const LegalDocuments::Sheet& sheet)
{
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!engine)
        return;
    QQmlComponent component(engine, kSheetUrl);
    if (!component.isReady()) {
        qCWarning(lcSupport).noquote() << "[Legal] The dialog view failed:" << component.errorString();
        return;
    }
    std::unique_ptr<QObject> holder(component.createWithInitialProperties({{QStringLiteral("text"), sheet.text}}));
    if (!holder)
        return;
    AppDialogOptions options;
    options.title = sheet.title;
    options.icon = sheet.icon;
    options.content = holder->property("content").value<QQmlComponent*>();
    options.action = holder->property("action").value<QQmlComponent*>();
    ModalRoute* route = openAppDialog(context, options);
    if (!route)
        return;
    holder->setParent(route);
    holder.release();
}

QString utf8(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}

LegalDocuments::Json asList(const std::vector<LegalDocuments::Json>& entries)
{
    LegalDocuments::Json list = LegalDocuments::Json::array();
    for (const auto& entry : entries)
        list.push_back(entry);
    return list;
}

} // namespace

LegalDocuments& LegalDocuments::instance()
{
    static LegalDocuments documents;
    return documents;
}

LegalDocuments* LegalDocuments::create(QQmlEngine*, QJSEngine*)
{
    LegalDocuments* documents = &instance();
    QQmlEngine::setObjectOwnership(documents, QQmlEngine::CppOwnership);
    return documents;
}

void LegalDocuments::setDependencies(std::optional<Dependencies> dependencies)
{
    dependencies_ = std::move(dependencies);
}

LegalDocuments::Dependencies LegalDocuments::resolved() const
{
    Dependencies dependencies = dependencies_.value_or(Dependencies {});
    if (!dependencies.api)
        dependencies.api = [] { return findApiProvider(); };
    if (!dependencies.settings)
        dependencies.settings = [] { return findSettingsProvider(); };
    if (!dependencies.openSheet)
        dependencies.openSheet = &openLegalSheet;
    return dependencies;
}

IconGlyph LegalDocuments::privacyIcon()
{
    return IconGlyph {AppConstants::privacyIconCodePoint, AppConstants::privacyIconRegular};
}

IconGlyph LegalDocuments::termsIcon()
{
    return IconGlyph {AppConstants::termsIconCodePoint, AppConstants::termsIconRegular};
}

QCoro::Task<std::optional<LegalDocuments::Json>> LegalDocuments::loadCurrentLegalDocument(
    ApiProvider* apiProvider, SettingsProvider* settingsProvider)
{
    QPointer<ApiProvider> api(apiProvider);
    QPointer<SettingsProvider> settings(settingsProvider);
    if (api) {
        try {
            auto sync = api->syncLegalDocuments();
            const std::vector<Json> synced = co_await std::move(sync);
            const std::vector<Json> complete = filterLegalDocuments(asList(synced));
            if (!complete.empty())
                co_return complete.front();
        } catch (const std::exception& failure) {
            qCWarning(lcSupport).noquote() << "Failed to synchronize legal document for display: " + utf8(failure);
        }
    }
    if (!settings)
        co_return std::nullopt;
    try {
        auto load = settings->loadLegalDocuments();
        const std::optional<std::vector<Json>> stored = co_await std::move(load);
        const std::vector<Json> complete = stored ? filterLegalDocuments(asList(*stored)) : std::vector<Json> {};
        if (!complete.empty())
            co_return complete.front();
    } catch (const std::exception& failure) {
        qCWarning(lcSupport).noquote() << "Failed to load cached legal document: " + utf8(failure);
    }
    co_return std::nullopt;
}

QString LegalDocuments::legalTextOrFallback(const std::optional<QString>& text, const AppLocalizations* messages)
{
    const QString trimmed = text ? text->trimmed() : QString();
    if (!trimmed.isEmpty())
        return trimmed;
    if (messages)
        return messages->property("contentNotAvailable").toString();
    return AppLocalizations::forLocale(localeFromCode(QStringLiteral("en")))
        ->property("contentNotAvailable")
        .toString();
}

QCoro::Task<> LegalDocuments::showPrivacyPolicy(QQuickItem* context, ApiProvider* api, SettingsProvider* settings)
{
    return show(context, api, settings, true);
}

QCoro::Task<> LegalDocuments::showTermsOfUse(QQuickItem* context, ApiProvider* api, SettingsProvider* settings)
{
    return show(context, api, settings, false);
}

QCoro::Task<> LegalDocuments::show(QQuickItem* contextItem, ApiProvider* api, SettingsProvider* settings, bool privacy)
{
    // A tap while a dialog is being prepared opens no second one over it.
    if (opening_)
        co_return;
    opening_ = true;
    const auto opened = qScopeGuard([this] { opening_ = false; });
    QPointer<QQuickItem> context(contextItem);
    const Dependencies dependencies = resolved();
    auto load = loadCurrentLegalDocument(api, settings);
    const std::optional<Json> document = co_await std::move(load);
    if (!context)
        co_return;
    const char* key = privacy ? "privacy_policy" : "user_agreement";
    std::optional<QString> text;
    if (document && document->is_object()) {
        const auto found = document->find(key);
        if (found != document->end() && found->is_string())
            text = QString::fromStdString(found->get<std::string>());
    }
    LocalizationScope* scope = LocalizationScope::nearest(context);
    const AppLocalizations* messages = scope ? scope->messages() : nullptr;
    Sheet sheet;
    sheet.icon = privacy ? privacyIcon() : termsIcon();
    sheet.title = messages ? messages->property(privacy ? "privacyPolicy" : "termsOfUse").toString()
                           : QString::fromLatin1(privacy ? "Privacy Policy" : "Terms of Use");
    sheet.text = legalTextOrFallback(text, messages);
    dependencies.openSheet(context, sheet);
}

void LegalDocuments::openPrivacyPolicy(QQuickItem* context)
{
    const Dependencies dependencies = resolved();
    auto task = showPrivacyPolicy(context, dependencies.api(), dependencies.settings());
    Q_UNUSED(task);
}

void LegalDocuments::openTermsOfUse(QQuickItem* context)
{
    const Dependencies dependencies = resolved();
    auto task = showTermsOfUse(context, dependencies.api(), dependencies.settings());
    Q_UNUSED(task);
}

} // namespace quorval
