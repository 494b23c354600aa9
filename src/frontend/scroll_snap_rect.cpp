/*
 * Turns a scroll view into a pager that rests on one child of its content at a time. The page
 * saved in the settings is read in awake, and start then measures the view, lays the pages out in
 * a row or column and records the content position that centres each one. Buttons and holds pick a
 * target page through LerpToPage, and update glides the content there and moves the indicator
 * dots. _currentPage is the page being headed for, so it can be ahead of what is on show during a
 * glide.
 */
#include "frontend/scroll_snap_rect.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object_impl.h"

namespace cadence::frontend {

void ScrollSnapRect::reflect(Reflect<ScrollSnapRect>& r) {
  r.name("ScrollSnapRect")
      .field("startingPage", &ScrollSnapRect::startingPage)
      .field("fastSwipeThresholdTime", &ScrollSnapRect::fastSwipeThresholdTime)
      .field("fastSwipeThresholdDistance", &ScrollSnapRect::fastSwipeThresholdDistance)
      .field("decelerationRate", &ScrollSnapRect::decelerationRate)
      .field("prevButton", &ScrollSnapRect::prevButton)
      .field("nextButton", &ScrollSnapRect::nextButton)
      .field("unselectedPage", &ScrollSnapRect::unselectedPage)
      .field("selectedPage", &ScrollSnapRect::selectedPage)
      .field("pageSelectionIcons", &ScrollSnapRect::pageSelectionIcons)
      .field("isSongSelect", &ScrollSnapRect::isSongSelect)
      .field("isInfinityMode", &ScrollSnapRect::isInfinityMode)
      .operation("NextScreen", &ScrollSnapRect::NextScreen)
      .operation("PreviousScreen", &ScrollSnapRect::PreviousScreen)
      .operation("NextScreenHold", &ScrollSnapRect::NextScreenHold)
      .operation("NextScreenUp", &ScrollSnapRect::NextScreenUp)
      .operation("NextDcreenHold", &ScrollSnapRect::NextDcreenHold)
      .operation("NextDcreenUp", &ScrollSnapRect::NextDcreenUp)
      .operation("StorySlotTrue", &ScrollSnapRect::StorySlotTrue)
      .operation("LastPosition", &ScrollSnapRect::LastPosition);
}

// Each kind of list remembers its own page. The song flag wins if both are set, and changing a
// string here drops the page players have saved under it.
std::string ScrollSnapRect::page_key() const {
  if (isSongSelect) return "lastsong";
  if (isInfinityMode) return "lastinfinity";
  return "lastmovie";
}

// The saved number is not checked here, as the pages are not counted yet; SetPage clamps it in
// start, so a saved 7 in a list of five becomes 4.
void ScrollSnapRect::awake() { _currentPage = engine().settings().get_int(page_key(), 0); }

void ScrollSnapRect::start() {
  _scrollRectComponent = game_object().get_component<ScrollRect>();
  _scrollRectRect = game_object().get_component<RectTransform>();
  if (!_scrollRectComponent || !_scrollRectRect || !_scrollRectComponent->content) {
    engine().log().error(game_object().name + ": ScrollSnapRect needs a ScrollRect with content on its object");
    // With no pages and no container, the methods called below return early or do nothing, so
    // start can run on to its end.
    _pageCount = 0;
  } else {
    _container = _scrollRectComponent->content;
    _pageCount = static_cast<int>(_container->game_object().child_count());
  }
  minClickTime = 0.2f;
  // Exactly one axis has to be on; both or neither gives no direction, and horizontal is taken.
  if (_scrollRectComponent && _scrollRectComponent->horizontal != _scrollRectComponent->vertical) {
    _horizontal = _scrollRectComponent->horizontal;
  } else {
    engine().log().warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
    _horizontal = true;
  }
  _lerp = false;
  // The order matters: SetPage reads the positions worked out here, and SetPageSelection needs
  // both the clamped page and the images gathered by InitPageSelection.
  SetPagePositions();
  SetPage(_currentPage);
  InitPageSelection();
  SetPageSelection(_currentPage);
}

void ScrollSnapRect::SetPagePositions() {
  _pagePositions.clear();
  if (!_container) return;
  // A page is as large as the view along the scrolling axis, cut to whole units.
  const int s = static_cast<int>(_horizontal ? _scrollRectRect->rect().width : _scrollRectRect->rect().height);
  _fastSwipeThresholdMaxLimit = s;
  const int w = _horizontal ? s * _pageCount : 0;
  const int h = _horizontal ? 0 : s * _pageCount;
  _container->size_delta = {static_cast<float>(w), static_cast<float>(h)};
  _container->anchored_position = {static_cast<float>(w / 2), static_cast<float>(h / 2)};
  for (int i = 0; i < _pageCount; ++i) {
    auto* page = _container->game_object().child(static_cast<size_t>(i))->get_component<RectTransform>();
    // Positions are measured from the content's middle. Three pages of 800 give w = 2400 and place
    // the pages at -800, 0 and 800; in a column, pages of 600 go from the top down at 600, 0 and
    // -600.
    const Vec2 at = _horizontal ? Vec2{static_cast<float>(i * s + s / 2 - w / 2), 0}
                                : Vec2{0, static_cast<float>(h / 2 - s / 2 - i * s)};
    if (page) page->anchored_position = at;
    // The content moves the opposite way to bring a page to the middle, so the page at -800 has
    // its stop at 800. A stop is stored even for a child without a RectTransform, which keeps
    // stops and children on the same index.
    _pagePositions.push_back({-at.x, -at.y});
  }
}

// The inner max keeps the upper bound at 0 for an empty list, because std::clamp needs its bounds
// in order.
int ScrollSnapRect::clamp_page(int i) const { return std::clamp(i, 0, std::max(_pageCount - 1, 0)); }

// With no pages there is nowhere to go: the page stays as it is and nothing moves.
void ScrollSnapRect::SetPage(int i) {
  if (_pagePositions.empty()) return;
  i = clamp_page(i);
  _container->anchored_position = _pagePositions[static_cast<size_t>(i)];
  _currentPage = i;
}

// The page number changes at once and the content follows in update, so two quick presses of Next
// on page 1 lead to page 3. A number past either end goes to the end page.
void ScrollSnapRect::LerpToPage(int i) {
  if (_pagePositions.empty()) return;
  i = clamp_page(i);
  _lerpTo = _pagePositions[static_cast<size_t>(i)];
  _lerp = true;
  _currentPage = i;
}

void ScrollSnapRect::NextScreen() { LerpToPage(_currentPage + 1); }
void ScrollSnapRect::PreviousScreen() { LerpToPage(_currentPage - 1); }

// Stores the page under the key that awake reads; during a glide that is the page being headed
// for.
void ScrollSnapRect::LastPosition() {
  engine().settings().set_int(page_key(), _currentPage);
  engine().settings().save();
}

void ScrollSnapRect::InitPageSelection() {
  _showPageSelection = unselectedPage && selectedPage;
  if (!_showPageSelection) return;
  if (!pageSelectionIcons || static_cast<int>(pageSelectionIcons->child_count()) != _pageCount) {
    engine().log().warning("Different count of pages and selection icons - will not show page selection");
    _showPageSelection = false;
    return;
  }
  // -1 stands for no dot marked yet, so the first SetPageSelection is not taken for a repeat.
  _previousPageSelectionIndex = -1;
  _pageSelectionImages.clear();
  for (size_t i = 0; i < pageSelectionIcons->child_count(); ++i) {
    Image* image = pageSelectionIcons->child(i)->get_component<Image>();
    if (!image)
      engine().log().warning("Page selection icon at position " + std::to_string(i) + " is missing Image component");
    // A missing image is stored as null, so that the index of a dot stays the index of its page.
    _pageSelectionImages.push_back(image);
  }
}

// The indicator of the page on show gets the selected picture and the one it marked before the unselected one, so
// the dots follow the pages (only remembering the index left every dot unlit).
void ScrollSnapRect::SetPageSelection(int i) {
  if (_previousPageSelectionIndex == i) return;
  // Gives null for -1 and for an index past the list, which also covers the case where no icons
  // were gathered.
  auto image_at = [this](int at) -> Image* {
    return at >= 0 && at < static_cast<int>(_pageSelectionImages.size()) ? _pageSelectionImages[at].get() : nullptr;
  };
  if (Image* old = image_at(_previousPageSelectionIndex)) old->sprite = unselectedPage;
  if (Image* now = image_at(i)) now->sprite = selectedPage;
  _previousPageSelectionIndex = i;
}

// Compares squared distances, which order the same way without a root. With stops at 800, 0 and
// -800 and the content at 300, the squares are 250000, 90000 and 1210000, so page 1 wins. On a tie
// the lower page stays.
int ScrollSnapRect::GetNearestPage() const {
  if (_pagePositions.empty() || !_container) return _currentPage;
  const Vec2 at = _container->anchored_position;
  int nearest = 0;
  float best = 0;
  for (size_t i = 0; i < _pagePositions.size(); ++i) {
    const float dx = _pagePositions[i].x - at.x, dy = _pagePositions[i].y - at.y;
    const float d = dx * dx + dy * dy;
    if (i == 0 || d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

void ScrollSnapRect::update() {
  // Glides and holds run on real time, as the scroll view's own glide does: a paused game still pages.
  const float dt = engine().time().unscaled_delta();
  if (_pageCount == 0) {
    // Nothing to page through: both buttons stay off.
    if (prevButton) prevButton->interactable = false;
    if (nextButton) nextButton->interactable = false;
    myPage = _currentPage;
    return;
  }
  if (prevButton) prevButton->interactable = _currentPage != 0;
  if (nextButton) nextButton->interactable = _currentPage != _pageCount - 1;
  // Letting go sets the count back to 0, so a new hold has to last the full time again.
  clickTime = isClick ? clickTime + dt : 0;
  dlickTime = isDlick ? dlickTime + dt : 0;
  // A held button turns one page each time minClickTime (0.2 s) has built up, then counts from 0
  // again. At the last page the clamp in LerpToPage keeps the target where it is.
  if (clickTime >= minClickTime) {
    LerpToPage(_currentPage + 1);
    clickTime = 0;
    engine().log().info("계속 눌리고 있어");
  }
  if (dlickTime >= minClickTime) {
    LerpToPage(_currentPage - 1);
    dlickTime = 0;
    engine().log().info("계계속 눌리고 있어");
  }
  if (_lerp) {
    // Capped at 1, so a long frame lands on the target instead of passing it: a rate of 10 gives
    // 0.2 of the way at 0.02 s, and the whole way from 0.1 s up.
    const float t = std::clamp(decelerationRate * dt, 0.f, 1.f);
    Vec2 at = _container->anchored_position;
    at = {at.x + (_lerpTo.x - at.x) * t, at.y + (_lerpTo.y - at.y) * t};
    const float dx = _lerpTo.x - at.x, dy = _lerpTo.y - at.y;
    // Each step covers just a part of the gap, so the glide is ended by hand within half a unit
    // (0.25 is the square).
    if (dx * dx + dy * dy < 0.25f) {
      at = _lerpTo;
      _lerp = false;
      // Ends the scroll view's own motion as well, which could otherwise carry the content off its
      // stop.
      _scrollRectComponent->stop_movement();
    }
    _container->anchored_position = at;
    // The dots follow the content rather than _currentPage, so the mark changes when the content
    // is nearer to the next stop.
    if (_showPageSelection) SetPageSelection(GetNearestPage());
  }
  myPage = _currentPage;
}

}  // namespace cadence::frontend
