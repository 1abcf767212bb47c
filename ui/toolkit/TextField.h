// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <string>
#include <string_view>

namespace dovra::toolkit {

// A single-line field for a text of any length. Laying out a text costs time in proportion to its
// length at every repaint, so a text the program puts in that is longer than anyone reads in a
// field is shown cut to its first shownTextLimit characters, while the field keeps it whole and
// gives it back whole for as long as the user leaves it alone. The first change the user makes
// (a key, a paste, a drop, the context menu) first puts the whole text into the field, so the
// change works on the whole text and nothing beyond the cut is lost or kept behind the user's
// back: a field emptied by the user is empty.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent);

    void setProgramText(std::string_view windows1252);
    std::string programText() const;
    bool showsCutText() const { return cut_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void takeWholeText();

    std::string whole_; // while cut_: the text the program put in
    QString shown_;     // while cut_: what the field was given to show
    bool cut_ = false;
};

} // namespace dovra::toolkit
