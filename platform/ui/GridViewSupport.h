#pragma once

// Small helpers shared by the grid view's units.

#include <algorithm>
#include <vector>

namespace ui::grid {

template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace ui::grid
