#pragma once
// One headless graphics pane for picture tests: w x h pixels (a status bar
// of 20 below), selected, cleared white, units 0..1, fresh plotting state
// of the area's size and the kit's own drawing surface.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "plot/plot_rec.h"

namespace zvtest {

inline void white_pane(int w, int h, const std::string& title = "plot") {
  ::kit::reset();
  ::kit::set_headless_screen(w, h + 20);
  ::kit::RootOptions r;
  r.title = title;
  ::kit::open_root(r);
  const int g = ::kit::split_command_bar(0, 0);
  ASSERT_GT(g, 0);
  ::kit::select_window(g);
  ::kit::set_colour_model(24);
  ::kit::set_units(0, 0, 1, 1);
  ::kit::clear_window(::kit::rgb(255, 255, 255));
  fresh_plot_state(::kit::area_width(), ::kit::area_height());
  zv::plot::reset_surface();
}

}  // namespace zvtest
