#pragma once

#include <QObject>

#include <functional>

namespace quorval {

// The app's trips away from the foreground and back, as Qt::ApplicationState.
// A desktop platform never reports the app as hidden or suspended, and it
// turns inactive whenever another program has the focus: the window going
// to the task bar is the app leaving the foreground, and coming back from
// there is its return. Follows both while it lives.
class AppLifecycleWatch final : public QObject {
public:
    using Report = std::function<void(Qt::ApplicationState)>;

    // Without a QGuiApplication it reports nothing.
    explicit AppLifecycleWatch(Report report);
    ~AppLifecycleWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Report report_;
    QMetaObject::Connection platform_;
};

} // namespace quorval
