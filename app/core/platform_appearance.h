#pragma once

#include <QObject>

#include <optional>

namespace quorval {

// Whether the platform shows a dark appearance, for the system theme mode.
// Qt 6.4 has no colour-scheme query, so the platform palette's window colour
// decides; tests set the answer themselves.
class PlatformAppearance : public QObject {
    Q_OBJECT
public:
    static PlatformAppearance& instance();

    bool isDark() const;
    void setDarkForTesting(std::optional<bool> dark);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlatformAppearance();

    std::optional<bool> override_;
};

} // namespace quorval
