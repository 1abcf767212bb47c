// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window system's control kinds, as far as Qt's own widgets need help to behave like them.

#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QValidator>
#include <string>

namespace dovra::toolkit {

// What a record can hold: no ";" (it separates the fields of the collection file) and nothing
// outside Windows-1252. Digits-only fields take nothing but 0 to 9. A refused character never
// arrives, whether typed or pasted.
class FieldValidator : public QValidator {
    Q_OBJECT
public:
    enum class Accepts { Text, Digits };
    // Guards the field with a validator; a character refused as text is explained at the field.
    static void guard(QLineEdit* field, Accepts accepts);
    State validate(QString& input, int& position) const override;
    static bool acceptable(const QString& text, Accepts accepts);

private:
    FieldValidator(Accepts accepts, QObject* parent);

    Accepts accepts_;
    mutable QString refused_; // the text last refused, until the field says it rejected input
};

// A static text that keeps exactly the text it was given. Line breaks in any of the four forms
// (CR LF, LF CR, CR, LF) show as one break each. A label that does not wrap narrows its letters
// where the system's font is wider than the fixed layout allows, rather than cutting them off.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent);
    void setProgramText(std::string text);
    const std::string& programText() const { return text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    std::string text_;
};

// A date field with a display mask written as "%dd.%mm.%yyyy". Tab leaves it, as from every
// other control, instead of walking through its day, month and year; a typed point does walk.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent);
    // The empty mask selects the window system's short date form, "dd.MM.yyyy". The date held
    // does not change.
    void setMask(const QString& mask);
    static QString qtFormatFromMask(const QString& mask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool movingBetweenParts_ = false;
    Section movedOnTo_ = NoSection; // where the last digit, filling its part, moved the cursor
};

// A multi-line editor: lines never wrap, Enter and Tab are typed into the text, Shift+Tab moves
// on, and the characters a record cannot hold are refused as in the single-line fields.
class TextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextEditor(QWidget* parent);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void explainAtCursor(const QString& refused);
};

// Shows one picture unscaled inside a sunken edge two pixels wide, and takes the picture's size
// plus that edge; without a picture it keeps its size and shows the window's background. A
// disabled view looks the same as an enabled one.
class PictureView : public QFrame {
    Q_OBJECT
public:
    static constexpr int edge = 2;
    explicit PictureView(QWidget* parent);
    // Only the colours count: any alpha channel is ignored when it is drawn.
    void setPicture(const QImage& picture);
    void clearPicture();
    const QImage& shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage shown_;
};

// A progress bar as the window system's classic one: the part done in the highlight colour on the
// window's background, inside a sunken edge. No gradient, no anti-aliasing, and a new value
// repaints only the strip between the old end of the part done and the new one: a long open
// shows a hundred values, each at once, and each paint reaches the screen as its own small image.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int edge = 2;
    explicit ProgressBar(QWidget* parent);
    // Takes the value and has it on the screen before returning.
    void showValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect inside() const;
    // The pixels of the part done at the value, from the left of the area inside the edge.
    int doneWidth(int value) const;
};

} // namespace dovra::toolkit
