// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include "ControlKinds.h"
#include "GroupFrame.h"
#include "InputWatcher.h"
#include "Text.h"
#include "TextField.h"
#include "Widgets.h"
#include "collection/Windows1252.h"

#include <QLineEdit>
#include <QPushButton>

namespace dovra::toolkit {

namespace {

// Serves three kinds: a digits field accepts only digits, a read-only field cannot be edited, and
// a plain text field is neither.
class FieldControl : public ControlAdapter {
public:
    explicit FieldControl(const Making& making)
        : ControlAdapter(new TextField(making.parent), making),
          field_(static_cast<TextField*>(widget())) {
        const ControlKind kind = making.wanted.kind;
        FieldValidator::guard(field_, kind == ControlKind::DigitsField
                                          ? FieldValidator::Accepts::Digits
                                          : FieldValidator::Accepts::Text);
        field_->setReadOnly(kind == ControlKind::ReadOnlyField);
    }
    void watch(InputWatcher& watcher) override {
        // Qt emits textEdited for the user's edits only, not for QLineEdit::setText.
        raiseOn(field_, &QLineEdit::textEdited);
        field_->installEventFilter(&watcher);
    }
    std::string text() const override { return field_->programText(); }
    void setText(std::string_view text) override { field_->setProgramText(text); }

private:
    TextField* field_;
};

class TextEditorControl : public ControlAdapter {
public:
    explicit TextEditorControl(const Making& making)
        : ControlAdapter(new TextEditor(making.parent), making),
          editor_(static_cast<TextEditor*>(widget())) {}
    void watch(InputWatcher& watcher) override {
        // Unlike textEdited, QPlainTextEdit emits textChanged also when the program sets the text.
        raiseOn(editor_, &QPlainTextEdit::textChanged);
        editor_->installEventFilter(&watcher);
    }
    std::string text() const override {
        // Lines end in CR LF, as the window system's editors hand them out.
        QString lines = editor_->toPlainText();
        lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return fromQString(lines);
    }
    void setText(std::string_view text) override { editor_->setPlainText(withLineBreaks(text)); }

private:
    TextEditor* editor_;
};

class ButtonControl : public ControlAdapter {
public:
    explicit ButtonControl(const Making& making)
        : ControlAdapter(new QPushButton(making.parent), making),
          button_(static_cast<QPushButton*>(widget())) {
        button_->setText(QString::fromUtf8(making.wanted.text.data(),
                                           static_cast<qsizetype>(making.wanted.text.size())));
        // Without auto-default, a push button does not become the Enter target in a dialog when it
        // takes the focus, so only a DefaultButton ever is.
        button_->setAutoDefault(false);
        button_->setDefault(making.wanted.kind == ControlKind::DefaultButton);
    }
    // A button watches only for clicks, and no event filter goes on it.
    void watch(InputWatcher& /*watcher*/) override { raiseOn(button_, &QPushButton::clicked); }
    std::string text() const override { return fromQString(button_->text()); }
    void setText(std::string_view text) override { button_->setText(toQString(text)); }

private:
    QPushButton* button_;
};

class LabelControl : public ControlAdapter {
public:
    explicit LabelControl(const Making& making)
        : ControlAdapter(new Label(making.parent), making), label_(static_cast<Label*>(widget())) {
        // RightLabel is right- and top-aligned, and CentredLabel is centred in a sunken panel. The
        // default branch, which makeAdapter reaches only for WrappingLabel, wraps at the left.
        switch (making.wanted.kind) {
        case ControlKind::RightLabel:
            label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
            break;
        case ControlKind::CentredLabel:
            label_->setAlignment(Qt::AlignCenter);
            label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            break;
        default:
            label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label_->setWordWrap(true);
            break;
        }
        // The spec's text is UTF-8 and is turned into Windows-1252 here, while setText passes its
        // text on unconverted.
        label_->setProgramText(windows1252FromUtf8(making.wanted.text));
    }
    std::string text() const override { return label_->programText(); }
    void setText(std::string_view text) override { label_->setProgramText(std::string(text)); }

private:
    Label* label_;
};

class GroupFrameControl : public ControlAdapter {
public:
    explicit GroupFrameControl(const Making& making)
        : ControlAdapter(
              new GroupFrame(QString::fromUtf8(making.wanted.text.data(),
                                               static_cast<qsizetype>(making.wanted.text.size())),
                             making.parent),
              making),
          frame_(static_cast<GroupFrame*>(widget())) {}
    std::string text() const override { return fromQString(frame_->title()); }
    void setText(std::string_view text) override { frame_->setTitle(toQString(text)); }

private:
    GroupFrame* frame_;
};

// Several kinds share one adapter, which then reads the kind itself. A value that no case names
// yields null.
std::unique_ptr<ControlAdapter> makeAdapter(const ControlAdapter::Making& making) {
    switch (making.wanted.kind) {
    case ControlKind::ListView:
        return std::make_unique<ListViewControl>(making);
    case ControlKind::DropDownList:
        return std::make_unique<DropDownListControl>(making);
    case ControlKind::TextField:
    case ControlKind::DigitsField:
    case ControlKind::ReadOnlyField:
        return std::make_unique<FieldControl>(making);
    case ControlKind::DatePicker:
        return std::make_unique<DatePickerControl>(making);
    case ControlKind::TextEditor:
        return std::make_unique<TextEditorControl>(making);
    case ControlKind::PictureView:
        return std::make_unique<PictureViewControl>(making);
    case ControlKind::ProgressBar:
        return std::make_unique<ProgressBarControl>(making);
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
        return std::make_unique<ButtonControl>(making);
    case ControlKind::RightLabel:
    case ControlKind::CentredLabel:
    case ControlKind::WrappingLabel:
        return std::make_unique<LabelControl>(making);
    case ControlKind::GroupFrame:
        return std::make_unique<GroupFrameControl>(making);
    }
    return nullptr;
}

} // namespace

// The number is marked on the widget from the base constructor, before any kind adds its own
// setup.
ControlAdapter::ControlAdapter(QWidget* widget, const Making& making)
    : widget_(widget), number_(dovra::number(making.wanted.number)), events_(making.events) {
    markControlNumber(widget_, number_);
}

// Order matters: the adapter sets up its widget, the widget is placed and shown, and only then
// does watch connect its signals, so nothing the constructors set raises an event.
std::unique_ptr<ControlAdapter> makeControl(const ControlSpec& wanted, QWidget* parent,
                                            EventQueue& events, InputWatcher& watcher) {
    const ControlAdapter::Making making{wanted, parent, events};
    std::unique_ptr<ControlAdapter> control = makeAdapter(making);
    QWidget* widget = control->widget();
    // The drop-down list answers with its closed height, so one wanted 120 high is placed at most
    // 20 high and its list drops over the controls below.
    widget->setGeometry(wanted.x, wanted.y, wanted.width, control->shownHeight(wanted.height));
    widget->show();
    control->watch(watcher);
    return control;
}

} // namespace dovra::toolkit
