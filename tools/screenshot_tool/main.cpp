// Renders the app in a window of a given size and saves it as a PNG. Any
// arguments after the options reach the app as the host's would; a
// development build of the app reads --route, --theme and --locale there:
//   quorval-screenshot --out shop.png -- --route /shop --theme dark --locale ar
// The app keeps its settings in a folder of this run, so a screenshot
// never changes the user's own.
//
// Before the shot, --step runs, in order, on the drawn window:
//   tap:<key>          clicks the centre of the visible item of that
//                      objectName (waiting up to 5 s for it to show, and
//                      scrolling it into view first)
//   type:<key>:<text>  clicks that item, then types the text key by key
//   hold:<key>:<ms>    presses that item for so long, then lets go
//   wait:<ms>          lets the app run
//   press:<key>[:<n>]  presses a key of that Qt name (Tab, Return,
//                      Escape...) n times, once when not given
// each followed by --step-settle milliseconds.
//
// The host's platform plug-ins (share, gallery saver, URL launcher,
// connectivity) are attached as the host attaches them. --pictures names
// the folder the gallery saver saves into; --print-clipboard prints the
// clipboard's text after the shot, since a desktop share goes through it,
// and writes a picture it holds beside the shot (FILE.clipboard.png).

#include "plugins/attach_platform_plugins.h"
#include "view/engine_project.h"
#include "view/view_controller.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QMimeData>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The visible, enabled item of that objectName, searched depth first so a
// dialog on top (added last) wins over the page below.
QQuickItem* findVisibleItem(QQuickItem* root, const QString& key)
{
    if (!root || !root->isVisible())
        return nullptr;
    const QList<QQuickItem*> children = root->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (QQuickItem* found = findVisibleItem(*it, key))
            return found;
    return root->objectName() == key && root->width() > 0 && root->height() > 0 ? root : nullptr;
}

// Scrolls every flickable around the item until the item is in its view, as
// a user would before tapping it; true when anything moved.
bool scrollIntoView(QQuickItem* item)
{
    bool moved = false;
    for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const qreal viewHeight = view->height();
        const qreal contentY = view->property("contentY").toReal();
        const qreal originY = view->property("originY").toReal();
        const qreal contentHeight = view->property("contentHeight").toReal();
        const QRectF box = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        qreal target = contentY;
        if (box.bottom() > viewHeight)
            target = contentY + box.bottom() - viewHeight + 16;
        if (box.top() + (target - contentY) < 0)
            target = contentY + box.top() - 16;
        target = std::clamp(target, originY, std::max(originY, originY + contentHeight - viewHeight));
        if (!qFuzzyCompare(target + 1, contentY + 1)) {
            view->setProperty("contentY", target);
            moved = true;
        }
    }
    return moved;
}

QPointF centreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void press(QQuickWindow& window, QPointF scene)
{
    QMouseEvent event(
        QEvent::MouseButtonPress, scene, scene, window.mapToGlobal(scene), Qt::LeftButton, Qt::LeftButton, {});
    QGuiApplication::sendEvent(&window, &event);
}

void release(QQuickWindow& window, QPointF scene)
{
    QMouseEvent event(QEvent::MouseButtonRelease, scene, scene, window.mapToGlobal(scene), Qt::LeftButton, {}, {});
    QGuiApplication::sendEvent(&window, &event);
}

void click(QQuickWindow& window, QQuickItem* item)
{
    const QPointF scene = centreOf(item);
    press(window, scene);
    release(window, scene);
}

void type(QQuickWindow& window, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, {}, QString(character));
        QGuiApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, {}, QString(character));
        QGuiApplication::sendEvent(&window, &release);
    }
}

void pressKey(QQuickWindow& window, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, {});
    QGuiApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, {});
    QGuiApplication::sendEvent(&window, &release);
}

// Runs the steps one after another on the event loop, then `done` with an
// empty text, or with the reason the steps stopped.
class StepRunner {
public:
    StepRunner(QQuickWindow& window, QStringList steps, int settle, std::function<void(QString)> done)
        : window_(window)
        , steps_(std::move(steps))
        , settle_(settle)
        , done_(std::move(done))
    {
        // Without a window manager nothing makes the window active, and an
        // inactive window's items take no keys.
        window_.requestActivate();
    }

    void next()
    {
        if (steps_.isEmpty()) {
            done_({});
            return;
        }
        const QString step = steps_.takeFirst();
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        if (kind == QLatin1String("wait")) {
            bool ok = false;
            const int ms = step.section(QLatin1Char(':'), 1).toInt(&ok);
            if (!ok || ms < 0) {
                done_(QStringLiteral("bad step \"%1\"").arg(step));
                return;
            }
            QTimer::singleShot(ms, &window_, [this] { next(); });
            return;
        }
        if (kind == QLatin1String("press")) {
            const QString name = step.section(QLatin1Char(':'), 1, 1);
            const QString count = step.section(QLatin1Char(':'), 2);
            bool known = false;
            const int code = QMetaEnum::fromType<Qt::Key>().keyToValue(("Key_" + name).toLatin1().constData(), &known);
            bool counted = true;
            const int times = count.isEmpty() ? 1 : count.toInt(&counted);
            if (!known || !counted || times < 1) {
                done_(QStringLiteral("bad step \"%1\"").arg(step));
                return;
            }
            for (int i = 0; i < times; ++i)
                pressKey(window_, static_cast<Qt::Key>(code));
            QTimer::singleShot(settle_, &window_, [this] { next(); });
            return;
        }
        if (kind != QLatin1String("tap") && kind != QLatin1String("type") && kind != QLatin1String("hold")) {
            done_(QStringLiteral("bad step \"%1\"").arg(step));
            return;
        }
        const QString key = step.section(QLatin1Char(':'), 1, 1);
        const QString text = step.section(QLatin1Char(':'), 2);
        if (kind == QLatin1String("hold")) {
            bool ok = false;
            const int ms = text.toInt(&ok);
            if (!ok || ms < 0) {
                done_(QStringLiteral("bad step \"%1\"").arg(step));
                return;
            }
        }
        find(step, kind, key, text, QDeadlineTimer(5000));
    }

private:
    void find(
        const QString& step, const QString& kind, const QString& key, const QString& text, QDeadlineTimer deadline)
    {
        QQuickItem* item = findVisibleItem(window_.contentItem(), key);
        if (!item) {
            if (deadline.hasExpired()) {
                done_(QStringLiteral("no visible item \"%1\" for step \"%2\"").arg(key, step));
                return;
            }
            QTimer::singleShot(100, &window_, [=, this] { find(step, kind, key, text, deadline); });
            return;
        }
        // Below the fold: scroll, let the page draw, then look again.
        if (scrollIntoView(item)) {
            QTimer::singleShot(300, &window_, [=, this] { find(step, kind, key, text, deadline); });
            return;
        }
        if (kind == QLatin1String("hold")) {
            const QPointF scene = centreOf(item);
            press(window_, scene);
            QTimer::singleShot(text.toInt(), &window_, [this, scene] {
                release(window_, scene);
                QTimer::singleShot(settle_, &window_, [this] { next(); });
            });
            return;
        }
        click(window_, item);
        if (kind == QLatin1String("type"))
            type(window_, text);
        QTimer::singleShot(settle_, &window_, [this] { next(); });
    }

    QQuickWindow& window_;
    QStringList steps_;
    int settle_;
    std::function<void(QString)> done_;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Render Quorval to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
        QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"), QStringLiteral("1165"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"), QStringLiteral("720"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
        QStringLiteral("Milliseconds to let animations finish."), QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption stepOption(QStringLiteral("step"),
        QStringLiteral("tap:<key>, type:<key>:<text>, hold:<key>:<ms>, press:<key>[:<n>] or wait:<ms>, run in order "
                       "before the shot."),
        QStringLiteral("step"));
    const QCommandLineOption stepSettleOption(QStringLiteral("step-settle"),
        QStringLiteral("Milliseconds after each step."), QStringLiteral("ms"), QStringLiteral("600"));
    const QCommandLineOption picturesOption(QStringLiteral("pictures"),
        QStringLiteral("Folder the gallery saver saves into (default: a folder of this run)."),
        QStringLiteral("folder"));
    const QCommandLineOption clipboardOption(
        QStringLiteral("print-clipboard"), QStringLiteral("Print the clipboard's text after the shot."));
    parser.addOptions({outOption, widthOption, heightOption, settleOption, stepOption, stepSettleOption, picturesOption,
        clipboardOption});
    parser.addPositionalArgument(QStringLiteral("app-arguments"), QStringLiteral("Handed to the app."));
    parser.process(application);

    const int width = parser.value(widthOption).toInt();
    const int height = parser.value(heightOption).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "quorval-screenshot: invalid size\n");
        return 2;
    }

    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        std::fprintf(stderr, "quorval-screenshot: no folder for the settings\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsFolder.path()));
    qputenv("APPDATA", QFile::encodeName(settingsFolder.path()));
    // The pictures folder comes from the user folders file of that settings
    // folder, so a saved picture never lands among the user's own.
    const QString pictures = parser.isSet(picturesOption) ? QDir(parser.value(picturesOption)).absolutePath()
                                                          : settingsFolder.filePath(QStringLiteral("Pictures"));
    QDir().mkpath(pictures);
    QFile userDirs(settingsFolder.filePath(QStringLiteral("user-dirs.dirs")));
    if (!userDirs.open(QIODevice::WriteOnly)
        || userDirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n") < 0) {
        std::fprintf(stderr, "quorval-screenshot: cannot name the pictures folder\n");
        return 1;
    }
    userDirs.close();

    auto project = engine::EngineProject::inDataFolder(QStringLiteral("data"));
    for (const QString& argument : parser.positionalArguments())
        project.entryPointArguments.push_back(argument.toStdString());

    QQuickWindow window;
    window.setTitle(QStringLiteral("Quorval"));
    window.resize(width, height);
    engine::ViewController controller(width, height, project);
    if (!controller.engine()) {
        std::fprintf(stderr, "quorval-screenshot: %s\n", qPrintable(controller.error()));
        return 1;
    }
    engine::plugins::AttachPlatformPlugins(*controller.engine());
    controller.view()->attachTo(&window);

    const QString out = parser.value(outOption);
    const int settle = parser.value(settleOption).toInt();
    int status = 1;
    const auto shoot = [&] {
        const QImage image = window.grabWindow();
        if (image.isNull() || !image.save(out, "PNG")) {
            std::fprintf(stderr, "quorval-screenshot: cannot write %s\n", qPrintable(out));
        } else {
            std::printf("%s\n", qPrintable(out));
            status = 0;
        }
        if (parser.isSet(clipboardOption)) {
            const QMimeData* shared = QGuiApplication::clipboard()->mimeData();
            std::printf("clipboard: %s\n", qPrintable(QGuiApplication::clipboard()->text()));
            // A shared picture goes beside the shot, to be looked at.
            if (shared && shared->hasFormat(QStringLiteral("image/png"))) {
                const QByteArray png = shared->data(QStringLiteral("image/png"));
                const QImage picture = QImage::fromData(png, "PNG");
                QFile file(out + QStringLiteral(".clipboard.png"));
                if (file.open(QIODevice::WriteOnly))
                    file.write(png);
                std::printf(
                    "clipboard image: %dx%d %s\n", picture.width(), picture.height(), qPrintable(file.fileName()));
            }
        }
        QGuiApplication::quit();
    };
    const QStringList steps = parser.values(stepOption);
    const int stepSettle = parser.value(stepSettleOption).toInt();
    std::unique_ptr<StepRunner> runner;
    // A development build sets this once its launch options (theme,
    // language, session) are applied; another build never does, and the
    // tool goes on after a while.
    const auto launchSettled = [deadline = std::make_shared<QDeadlineTimer>(30000)] {
        return deadline->hasExpired() || qApp->property("quorvalLaunchSettled").toBool();
    };
    std::function<void()> afterLaunch;
    controller.engine()->callAfterNextFrame([&] {
        window.show();
        afterLaunch = [&] {
            if (!launchSettled()) {
                QTimer::singleShot(100, &window, afterLaunch);
                return;
            }
            QTimer::singleShot(settle, &window, [&] {
                runner = std::make_unique<StepRunner>(window, steps, stepSettle, [&](const QString& failure) {
                    if (!failure.isEmpty()) {
                        std::fprintf(stderr, "quorval-screenshot: %s\n", qPrintable(failure));
                        QGuiApplication::exit(1);
                        return;
                    }
                    if (steps.isEmpty())
                        shoot();
                    else
                        QTimer::singleShot(settle, &window, shoot);
                });
                runner->next();
            });
        };
        afterLaunch();
    });
    controller.forceRedraw();
    QTimer::singleShot(60000 + 6000 * steps.size(), &application, [] {
        std::fprintf(stderr, "quorval-screenshot: no shot within its time\n");
        QGuiApplication::exit(1);
    });
    const int loop = application.exec();
    return loop != 0 ? loop : status;
}
