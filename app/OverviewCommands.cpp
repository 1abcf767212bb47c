#include "OverviewCommands.h"

#include "Program.h"
#include "ui/OverviewWindow.h"
#include "ui/ViewMenu.h"

namespace dovra {

Overview::Overview(Program& program)
    : program_(program),
      menu_(std::make_unique<ViewMenu>(program.toolkit.menuBar(WindowNumber::Main))) {
    QObject::connect(menu_.get(), &ViewMenu::overviewRequested, menu_.get(), [this] { show(); });
}

Overview::~Overview() {
    discard();
}

void Overview::show() {
    if (!window_) {
        window_ = std::make_unique<OverviewWindow>(program_.toolkit.dialogs());
        window_->setCollection(&program_.collection);
        program_.observer = this;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Overview::discard() {
    if (program_.observer == this) {
        program_.observer = nullptr;
    }
    window_.reset();
}

void Overview::recordsInserted(std::int32_t position, std::int32_t count) {
    window_->recordsInserted(position, count);
}

void Overview::recordsRemoved(std::int32_t position, std::int32_t count) {
    window_->recordsRemoved(position, count);
}

void Overview::recordChanged(std::int32_t position) {
    window_->recordChanged(position);
}

void setUpOverview(Program& program) {
    program.overview = std::make_unique<Overview>(program);
}

} // namespace dovra
