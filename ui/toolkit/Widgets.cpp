// SPDX-License-Identifier: GPL-3.0-or-later
#include "Widgets.h"

#include "RefusalTip.h"
#include "Text.h"
#include "picture/PictureScaling.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>
#include <qdrawutil.h>

namespace dovra::toolkit {

FieldValidator::FieldValidator(Accepts accepts, QObject* parent)
    : QValidator(parent), accepts_(accepts) {}

void FieldValidator::guard(QLineEdit* field, Accepts accepts) {
    auto* validator = new FieldValidator(accepts, field);
    field->setValidator(validator);
    if (accepts != Accepts::Text) {
        return; // a digit field's refusals explain themselves
    }
    // The field says so only for what the user typed or pasted, after it put its text back.
    QObject::connect(field, &QLineEdit::inputRejected, validator, [field, validator] {
        explainRefusal(field, QPoint(0, field->height()), validator->refused_);
        validator->refused_.clear();
    });
}

QValidator::State FieldValidator::validate(QString& input, int&) const {
    if (acceptable(input, accepts_)) {
        refused_.clear();
        return Acceptable;
    }
    refused_ = input;
    return Invalid;
}

bool FieldValidator::acceptable(const QString& text, Accepts accepts) {
    if (accepts == Accepts::Digits) {
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        return true;
    }
    return !text.contains(QLatin1Char(';')) && isWindows1252(text);
}

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void Label::setProgramText(std::string text) {
    text_ = std::move(text);
    setText(withLineBreaks(text_));
    if (!accessibleName().isEmpty()) {
        setAccessibleDescription(
            QLabel::text()); // the name says what it is; this is what it says now
    }
    fitText();
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitText();
}

void Label::fitText() {
    if (wordWrap()) {
        return;
    }
    QFont fitted = font();
    fitted.setStretch(QFont::Unstretched);
    const QFontMetrics metrics(fitted);
    int needed = 0;
    for (const QString& line : text().split(QLatin1Char('\n'))) {
        needed = std::max(needed, metrics.horizontalAdvance(line));
    }
    const int available = contentsRect().width();
    if (needed > available && available > 0) {
        fitted.setStretch(std::max(50, available * 100 / needed));
    }
    if (fitted.stretch() != font().stretch()) {
        setFont(fitted);
    }
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDate(QDate::currentDate());
    lineEdit()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    // A click into day, month or year selects all of it, so that what is typed next replaces it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        !lineEdit()->hasSelectedText()) {
        setSelectedSection(currentSection());
    }
    return QDateEdit::eventFilter(watched, event);
}

QString DatePicker::qtFormatFromMask(const QString& mask) {
    if (mask.isEmpty()) {
        // The German window system's short date: the same on every machine, whatever locale the
        // user has, since it goes into the collection file.
        return QStringLiteral("dd.MM.yyyy");
    }
    static const std::pair<QLatin1String, QLatin1String> fields[] = {
        {QLatin1String("%yyyy"), QLatin1String("yyyy")},
        {QLatin1String("%dd"), QLatin1String("dd")},
        {QLatin1String("%mm"), QLatin1String("MM")},
    };
    QString format;
    QString literal; // letters and quotes must be quoted for Qt
    const auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            format += QLatin1Char('\'') + literal + QLatin1Char('\'');
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < mask.size();) {
        bool matched = false;
        for (const auto& [field, qt] : fields) {
            if (QStringView(mask).mid(i).startsWith(field)) {
                flushLiteral();
                format += qt;
                i += field.size();
                matched = true;
                break;
            }
        }
        if (matched) {
            continue;
        }
        const QChar c = mask[i++];
        if (c.isLetter()) {
            literal += c;
        } else if (c == QLatin1Char('\'')) {
            literal += QLatin1String("''");
        } else {
            flushLiteral();
            format += c;
        }
    }
    flushLiteral();
    return format;
}

void DatePicker::setMask(const QString& mask) {
    setDisplayFormat(qtFormatFromMask(mask));
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool separator = typed.size() == 1 && typed[0].isPrint() &&
                           !typed[0].isLetterOrNumber() && displayFormat().contains(typed);
    if (separator && movedOnTo_ != NoSection && movedOnTo_ == currentSection()) {
        // A full part already moved the cursor on; the point typed after it only confirms that
        // and must not skip the next part.
        movedOnTo_ = NoSection;
        event->accept();
        return;
    }
    const bool digit = !typed.isEmpty() && typed[0].isDigit();
    if (digit && lineEdit()->selectionLength() > sectionText(currentSection()).size()) {
        // More than one part selected (Ctrl+A, a drag): Qt would type into the part the cursor
        // is in and keep the rest, but a user replacing all of it types the whole date, day first.
        setSelectedSection(sectionAt(0));
    }
    const Section before = currentSection();
    // A typed separator or an arrow key moves between day, month and year; only Tab, which never
    // arrives here, leaves the picker.
    movingBetweenParts_ = true;
    QDateEdit::keyPressEvent(event);
    movingBetweenParts_ = false;
    movedOnTo_ = digit && currentSection() != before ? currentSection() : NoSection;
}

bool DatePicker::focusNextPrevChild(bool next) {
    return movingBetweenParts_ ? QDateEdit::focusNextPrevChild(next)
                               : QWidget::focusNextPrevChild(next);
}

TextEditor::TextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    // The selection stays visible when the editor loses the focus.
    QPalette colours = palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
}

bool TextEditor::focusNextPrevChild(bool next) {
    if (!next) {
        return QWidget::focusNextPrevChild(false);
    }
    return QPlainTextEdit::focusNextPrevChild(next);
}

void TextEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        // Tab itself is typed into the text; Ctrl+Tab leaves, as from editors that take Tab.
        QWidget::focusNextPrevChild(true);
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed != QLatin1String("\r") && typed != QLatin1String("\t") &&
        typed.at(0).isPrint() &&
        !FieldValidator::acceptable(typed, FieldValidator::Accepts::Text)) {
        explainAtCursor(typed);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextEditor::inputMethodEvent(QInputMethodEvent* event) {
    if (!FieldValidator::acceptable(event->commitString(), FieldValidator::Accepts::Text)) {
        explainAtCursor(event->commitString());
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TextEditor::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() &&
           FieldValidator::acceptable(source->text(), FieldValidator::Accepts::Text);
}

void TextEditor::insertFromMimeData(const QMimeData* source) {
    if (canInsertFromMimeData(source)) {
        QPlainTextEdit::insertFromMimeData(source);
    } else if (source->hasText()) {
        explainAtCursor(source->text());
    }
}

void TextEditor::explainAtCursor(const QString& refused) {
    explainRefusal(this, viewport()->mapTo(this, cursorRect().bottomLeft()), refused);
}

PictureView::PictureView(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void PictureView::setPicture(const QImage& picture) {
    // Drawn as plain colours, by the same rule as every loaded picture: the stored colour of
    // every pixel shows, whatever its alpha.
    shown_ = dovra::picture::withStoredColours(picture);
    resize(shown_.width() + 2 * edge, shown_.height() + 2 * edge);
    repaint();
}

void PictureView::clearPicture() {
    shown_ = QImage();
    repaint();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The active colours also when disabled: notice mode must not change the picture's look.
    QPalette active = palette();
    active.setCurrentColorGroup(QPalette::Active);
    painter.fillRect(rect(), active.color(QPalette::Window));
    if (!shown_.isNull()) {
        painter.drawImage(edge, edge, shown_);
    }
    qDrawWinPanel(&painter, rect(), active, true);
}

namespace {

// QProgressBar repaints itself whole on a new value whenever a step is wider than the style's
// chunk. Chunks wider than any bar leave it to showValue, which repaints only what changed.
class WideChunkStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        constexpr int widerThanAnyBar = 1 << 16;
        return metric == PM_ProgressBarChunkWidth
                   ? widerThanAnyBar
                   : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    auto* style = new WideChunkStyle;
    style->setParent(this);
    setStyle(style);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is its own: nothing behind it is drawn
    setTextVisible(false);
}

QRect ProgressBar::inside() const {
    return rect().adjusted(edge, edge, -edge, -edge);
}

int ProgressBar::doneWidth(int value) const {
    const qint64 steps = qint64{maximum()} - minimum();
    if (steps <= 0) {
        return 0;
    }
    const qint64 done = std::clamp<qint64>(qint64{value} - minimum(), 0, steps);
    return static_cast<int>(std::max(0, inside().width()) * done / steps);
}

void ProgressBar::showValue(int value) {
    const int before = doneWidth(this->value());
    setValue(value); // at either end of the range it repaints all by itself
    const int after = doneWidth(this->value());
    if (after != before) {
        const QRect in = inside();
        repaint(in.x() + std::min(before, after), in.y(), std::abs(after - before), in.height());
    }
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect in = inside();
    const int done = doneWidth(value());
    painter.fillRect(in.x(), in.y(), done, in.height(), colours.color(QPalette::Highlight));
    painter.fillRect(in.x() + done, in.y(), in.width() - done, in.height(),
                     colours.color(QPalette::Window));
    qDrawWinPanel(&painter, rect(), colours, true);
}

} // namespace dovra::toolkit
