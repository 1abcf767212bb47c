// SPDX-License-Identifier: GPL-3.0-or-later
#include "RefusalTip.h"

#include "collection/Windows1252.h"

#include <QAccessible>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace dovra::toolkit {

namespace {

// Long enough to read the sentence twice, short enough not to stand in the way.
constexpr int shownMilliseconds = 5000;

// Not QToolTip: it hides at the release of the very key whose refusal it explains.
class RefusalTip : public QLabel {
    Q_OBJECT
public:
    explicit RefusalTip(QWidget* window) : QLabel(window, Qt::ToolTip) {
        setObjectName(QStringLiteral("refusalTip"));
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(3);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    }

    // Below `at`, or above `field` where the screen ends below it; never beyond its sides.
    void say(const QString& message, QPoint at, const QWidget* field) {
        setText(message);
        // One line where it fits a line of a book, wrapped into such lines where it does not.
        const int edges = 2 * (margin() + frameWidth()) + 2;
        const int wide = std::min(fontMetrics().horizontalAdvance(message),
                                  fontMetrics().averageCharWidth() * 60) +
                         edges;
        resize(wide, heightForWidth(wide));
        if (const QScreen* screen = field->screen()) {
            const QRect room = screen->availableGeometry();
            if (at.y() + height() > room.bottom()) {
                at.setY(field->mapToGlobal(QPoint(0, 0)).y() - height());
            }
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
        }
        move(at);
        show();
        timer_.start(shownMilliseconds);
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

private:
    QTimer timer_;
};

} // namespace

QString refusalMessage(const QString& text) {
    for (const char32_t character : text.toUcs4()) {
        if (character == U';') {
            return QStringLiteral("„;“ kann in der Sammlung nicht gespeichert werden, denn es "
                                  "trennt ihre Felder.");
        }
        if (!windows1252FromUnicode(character)) {
            // An invisible character is named by its number, or the quotes would show nothing.
            const QString named = QChar::isPrint(character)
                                      ? QStringLiteral("„%1“").arg(QString::fromUcs4(&character, 1))
                                      : QStringLiteral("Das Zeichen U+%1")
                                            .arg(QString::number(character, 16)
                                                     .toUpper()
                                                     .rightJustified(4, QLatin1Char('0')));
            return named + QStringLiteral(" kann in der Sammlung nicht gespeichert werden, denn "
                                          "sie kennt nur westeuropäische Zeichen (Windows-1252).");
        }
    }
    return {};
}

void explainRefusal(QWidget* field, QPoint where, const QString& refusedText) {
    const QString message = refusalMessage(refusedText);
    if (message.isEmpty()) {
        return;
    }
    // One tip per window: a second refusal replaces the first, and the tip goes with its window.
    QWidget* window = field->window();
    auto* tip = window->findChild<RefusalTip*>(QString(), Qt::FindDirectChildrenOnly);
    if (!tip) {
        tip = new RefusalTip(window);
    }
    tip->say(message, field->mapToGlobal(where), field);
}

} // namespace dovra::toolkit

#include "RefusalTip.moc"
