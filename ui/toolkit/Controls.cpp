#include "Controls.h"

#include "GroupFrame.h"
#include "InputWatcher.h"
#include "Text.h"
#include "TextField.h"
#include "Widgets.h"
#include "collection/Windows1252.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace dovra::toolkit {

namespace {

constexpr int fieldHeight = 20;

class ListViewControl : public ControlAdapter {
public:
    explicit ListViewControl(const Making& making)
        : ControlAdapter(new RecordListView(dovra::number(making.wanted.number), making.events,
                                            new RecordListModel(making.parent), making.parent),
                         making),
          view_(static_cast<RecordListView*>(widget())) {} // the view raises its own events
    int state() const override { return view_->selectedRow(); }
    int entryCount() const override {
        return static_cast<const RecordListModel*>(view_->model())->rowCount();
    }

private:
    RecordListView* view_;
};

// Editable; the entries stay in the order they were added and are kept whole here, while the
// list shows a long one cut.
class DropDownListControl : public ControlAdapter {
public:
    explicit DropDownListControl(const Making& making)
        : ControlAdapter(new QComboBox(making.parent), making),
          box_(static_cast<QComboBox*>(widget())), field_(new TextField(box_)) {
        box_->setEditable(true);
        box_->setLineEdit(field_);
        // Qt picks the entry whose text equals the typed text when the focus leaves; here only
        // an entry chosen from the list selects, and typed text is never compared.
        QObject::disconnect(field_, &QLineEdit::editingFinished, box_, nullptr);
        box_->setInsertPolicy(QComboBox::NoInsert);
        box_->setCompleter(nullptr);
        box_->setDuplicatesEnabled(true);
        field_->setValidator(new FieldValidator(FieldValidator::Accepts::Text, box_));
        // The given height is the height with the list dropped down; closed, the box is as
        // high as the single-line fields around it, so it never covers the one below.
        const int closedHeight = std::min(box_->sizeHint().height(), fieldHeight);
        const int rowHeight = box_->fontMetrics().height() + 2;
        box_->setMaxVisibleItems(std::max(1, (making.wanted.height - closedHeight) / rowHeight));
        closedHeight_ = closedHeight;
    }
    int shownHeight(int /*wanted*/) const override { return closedHeight_; }
    void watch(InputWatcher& watcher) override {
        raiseOn(box_, &QComboBox::activated);
        raiseOn(field_, &QLineEdit::textEdited);
        // The list shows a long entry cut; the text part takes it whole.
        const auto takeWholeEntry = [this](int index) {
            if (index >= 0 && index < static_cast<int>(entries_.size()) &&
                entries_[static_cast<std::size_t>(index)].size() > shownTextLimit) {
                field_->setProgramText(entries_[static_cast<std::size_t>(index)]);
            }
        };
        QObject::connect(box_, &QComboBox::currentIndexChanged, box_, takeWholeEntry);
        QObject::connect(box_, &QComboBox::activated, box_, takeWholeEntry);
        watcher.watchPopup(box_, box_->view()->parentWidget(), number());
        box_->installEventFilter(&watcher);
    }

    std::string text() const override { return field_->programText(); }
    void setText(std::string_view text) override { field_->setProgramText(text); }
    int state() const override { return box_->currentIndex(); }
    void setState(int state) override { box_->setCurrentIndex(state); }
    int entryCount() const override { return static_cast<int>(entries_.size()); }
    const std::vector<std::string>* entries() const override { return &entries_; }
    void addEntry(int index, std::string_view text) override {
        const int at = index < 0 || index > entryCount() ? entryCount() : index;
        // Before the box's own entry, which may move the selection and so ask for an entry's
        // text.
        entries_.insert(entries_.begin() + at, std::string(text));
        box_->insertItem(at, toQString(text.substr(0, shownTextLimit)));
    }
    void removeEntriesFrom(int index) override {
        if (index < 0 || index >= entryCount()) {
            return;
        }
        for (int entry = entryCount() - 1; entry >= index; --entry) {
            box_->removeItem(entry);
        }
        entries_.resize(static_cast<std::size_t>(index));
    }

private:
    QComboBox* box_;
    TextField* field_;
    std::vector<std::string> entries_;
    int closedHeight_ = 0;
};

class FieldControl : public ControlAdapter {
public:
    explicit FieldControl(const Making& making)
        : ControlAdapter(new TextField(making.parent), making),
          field_(static_cast<TextField*>(widget())) {
        const ControlKind kind = making.wanted.kind;
        field_->setValidator(new FieldValidator(kind == ControlKind::DigitsField
                                                    ? FieldValidator::Accepts::Digits
                                                    : FieldValidator::Accepts::Text,
                                                field_));
        field_->setReadOnly(kind == ControlKind::ReadOnlyField);
    }
    void watch(InputWatcher& watcher) override {
        raiseOn(field_, &QLineEdit::textEdited);
        field_->installEventFilter(&watcher);
    }
    std::string text() const override { return field_->programText(); }
    void setText(std::string_view text) override { field_->setProgramText(text); }

private:
    TextField* field_;
};

class DatePickerControl : public ControlAdapter {
public:
    explicit DatePickerControl(const Making& making)
        : ControlAdapter(new DatePicker(making.parent), making),
          picker_(static_cast<DatePicker*>(widget())) {}
    void watch(InputWatcher& watcher) override {
        raiseOn(picker_, &QDateEdit::dateChanged);
        picker_->installEventFilter(&watcher);
    }
    std::string text() const override { return fromQString(picker_->text()); }
    // The text a picker is given is its display mask.
    void setText(std::string_view text) override { picker_->setMask(toQString(text)); }

private:
    DatePicker* picker_;
};

class TextEditorControl : public ControlAdapter {
public:
    explicit TextEditorControl(const Making& making)
        : ControlAdapter(new TextEditor(making.parent), making),
          editor_(static_cast<TextEditor*>(widget())) {}
    void watch(InputWatcher& watcher) override {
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

// Its state is the number of the picture it shows; a released picture shows as none.
class PictureViewControl : public ControlAdapter {
public:
    PictureViewControl(const Making& making, const std::map<PictureNumber, QImage>& pictures)
        : ControlAdapter(new PictureView(making.parent), making),
          view_(static_cast<PictureView*>(widget())), pictures_(pictures) {}
    void setState(int state) override {
        const auto found = pictures_.find(static_cast<PictureNumber>(state));
        if (found == pictures_.end() || found->second.isNull()) {
            view_->clearPicture();
        } else {
            view_->setPicture(found->second);
        }
    }

private:
    PictureView* view_;
    const std::map<PictureNumber, QImage>& pictures_;
};

class ProgressBarControl : public ControlAdapter {
public:
    explicit ProgressBarControl(const Making& making)
        : ControlAdapter(new ProgressBar(making.parent), making),
          bar_(static_cast<ProgressBar*>(widget())) {
        bar_->setRange(0, 100);
        bar_->setValue(0);
    }
    int state() const override { return bar_->value(); }
    // Shown at once, also while a handler keeps the loop busy.
    void setState(int state) override { bar_->showValue(state); }

private:
    ProgressBar* bar_;
};

class ButtonControl : public ControlAdapter {
public:
    explicit ButtonControl(const Making& making)
        : ControlAdapter(new QPushButton(making.parent), making),
          button_(static_cast<QPushButton*>(widget())) {
        button_->setText(QString::fromUtf8(making.wanted.text.data(),
                                           static_cast<qsizetype>(making.wanted.text.size())));
        button_->setAutoDefault(false);
        button_->setDefault(making.wanted.kind == ControlKind::DefaultButton);
    }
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

std::unique_ptr<ControlAdapter> makeAdapter(const ControlAdapter::Making& making,
                                            const std::map<PictureNumber, QImage>& pictures) {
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
        return std::make_unique<PictureViewControl>(making, pictures);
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

ControlAdapter::ControlAdapter(QWidget* widget, const Making& making)
    : widget_(widget), number_(dovra::number(making.wanted.number)), events_(making.events) {
    markControlNumber(widget_, number_);
}

std::unique_ptr<ControlAdapter> makeControl(const ControlSpec& wanted, QWidget* parent,
                                            EventQueue& events, InputWatcher& watcher,
                                            const std::map<PictureNumber, QImage>& pictures) {
    const ControlAdapter::Making making{wanted, parent, events};
    std::unique_ptr<ControlAdapter> control = makeAdapter(making, pictures);
    QWidget* widget = control->widget();
    widget->setGeometry(wanted.x, wanted.y, wanted.width, control->shownHeight(wanted.height));
    widget->show();
    control->watch(watcher);
    return control;
}

} // namespace dovra::toolkit
