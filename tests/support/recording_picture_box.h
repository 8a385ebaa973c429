#pragma once
// Small queries over what a PictureBox holds, for tests of the preview drawing.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/picture_box.h"

namespace durazid::test {

// Items of a kind, optionally of one palette colour.
inline std::vector<platform::DrawItem> itemsOf(const platform::PictureBox& box,
                                               platform::DrawItem::Kind kind,
                                               std::optional<int> color = std::nullopt) {
  std::vector<platform::DrawItem> out;
  for (const auto& it : box.items())
    if (it.kind == kind && (!color || it.color == *color)) out.push_back(it);
  return out;
}

inline int countItems(const platform::PictureBox& box, platform::DrawItem::Kind kind,
                      std::optional<int> color = std::nullopt) {
  return static_cast<int>(std::count_if(box.items().begin(), box.items().end(), [&](const auto& it) {
    return it.kind == kind && (!color || it.color == *color);
  }));
}

// Visible lines only (the dashes of a mark line leave invisible ones in the list).
inline int countVisibleLines(const platform::PictureBox& box, std::optional<int> color = std::nullopt) {
  return static_cast<int>(std::count_if(box.items().begin(), box.items().end(), [&](const auto& it) {
    return it.kind == platform::DrawItem::Kind::Line && it.style == platform::LineStyle::Solid &&
           (!color || it.color == *color);
  }));
}

}  // namespace durazid::test
