// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <functional>

namespace dovra::test {
namespace {

using ControlKindsTest = ProgramTest;

// A call that belongs to one kind of control, made on a control of another kind, is a fault of
// the program: it stops at once and says which call met which control, rather than reading as
// nothing and letting the fault go on.
TEST_F(ControlKindsTest, ACallOnAnotherKindStopsTheProgramNamingCallAndControl) {
    toolkit::Toolkit& tk = app->toolkit();
    struct Case {
        const char* call;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"selectedRow", [&] { tk.selectedRow(Control::CountryBox); },
         "selectedRow.*Steuerelement 2 ist keine Listenansicht"},
        {"rows", [&] { tk.rows(Control::StatusText); },
         "rows.*Steuerelement 33 ist keine Listenansicht"},
        {"currentEntry", [&] { tk.currentEntry(Control::RecordList); },
         "currentEntry.*Steuerelement 0 ist keine Klappliste"},
        {"addEntry", [&] { tk.addEntry(Control::NameField, -1, "x"); },
         "addEntry.*Steuerelement 15 ist keine Klappliste"},
        {"date", [&] { tk.date(Control::DamageEditor); },
         "date.*Steuerelement 12 ist keine Datumsauswahl"},
        {"setProgress", [&] { tk.setProgress(Control::PictureView, 5); },
         "setProgress.*Steuerelement 18 ist keine Fortschrittsanzeige"},
        {"showPicture", [&] { tk.showPicture(Control::ProgressBar, PictureNumber::Preview); },
         "showPicture.*Steuerelement 19 ist keine Bildanzeige"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_DEATH(c.make(), c.message);
    }
    EXPECT_EQ(tk.selectedRow(Control::RecordList), -1) << "the program itself goes on";
}

} // namespace
} // namespace dovra::test
