#pragma once

namespace dovra::toolkit {

// Qt's side of the start-up: the style, the default GUI font, what every window shares.
void initialiseWindowSystem();

} // namespace dovra::toolkit
