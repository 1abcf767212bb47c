// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "Toolkit.h"
#include "Widgets.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace dovra::toolkit {

namespace {

// Qt on Linux announces a drop-down list by the entry it shows, so a screen reader would say
// "<alle>" for the country filter. This one says the list's name and offers the entry as its
// value, as for every other field.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        const auto* box = static_cast<const QComboBox*>(object());
        if (kind == QAccessible::Value) {
            return box->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    // Opening the list, as Qt's own drop-down interface offers it.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            static_cast<QComboBox*>(object())->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* namedComboBoxes(const QString& className, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    return className == QLatin1String("QComboBox") && box ? new NamedComboBox(box) : nullptr;
}

} // namespace

void useAccessibleNames() {
    // Before any window exists: Qt keeps the first interface it made for a widget.
    QAccessible::installFactory(namedComboBoxes);
}

void Toolkit::setAccessibleName(Control control, const QString& name) {
    QWidget* target = widget(control);
    if (!target) {
        return;
    }
    if (auto* box = qobject_cast<QComboBox*>(target); box && box->lineEdit()) {
        box->lineEdit()->setAccessibleName(name); // its text part, where the typing goes
    }
    target->setAccessibleName(name);
    if (auto* label = dynamic_cast<Label*>(target)) {
        label->setAccessibleDescription(label->text());
    }
}

void Toolkit::setCaption(Control field, Control caption) {
    auto* label = qobject_cast<QLabel*>(widget(caption));
    QWidget* target = widget(field);
    if (label && target) {
        label->setBuddy(target);
    }
}

} // namespace dovra::toolkit
