#pragma once

// The steps a page's zoom takes with the zoom keys, as browsers have them:
// 25 % to 500 %, finer around 100 %.

namespace lv {

// The next level above (Direction > 0) or below (Direction < 0) Current,
// which need not be a level itself; the end levels stay where they are.
// Direction 0 gives 1.0, the page's own size.
double NextZoomFactor(double Current, int Direction);

// The factor as the percentage shown to the user (1.25 gives 125).
int ZoomPercent(double Factor);

} // namespace lv
