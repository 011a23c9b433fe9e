#pragma once
// The horizontal trajectory ("TRAJ"): an air parcel followed through the
// wind of the current level from one forecast hour of the hour list to the
// next, drawn over the map on display.  Each hour interval uses the wind of
// its first hour; the parcel moves in Euler steps of 10 minutes (60 on
// isentropic levels) inside an 8 by 8 window of grid points that follows
// it.  Where the parcel is at each hour of the list it gets an arrowhead
// pointing downwind with that hour and its level (on isentropic levels the
// parcel's pressure).
#include <span>
#include <string>
#include <vector>

namespace zv {

// Parcel positions: latitude north positive, longitude west positive.
struct TrajPoint {
  float lat = 0.0f, lon = 0.0f;
};

// One interval of the path: from one hour of the list to the next, with the
// wind of its first hour, and its step lengths in minutes, which cover the
// interval.  The path ends at the list's last hour (the first, backward):
// no interval runs past the file's winds.  Equal hours give no interval.
struct TrajInterval {
  int hour = 0;      // the hour the interval starts from
  int end_hour = 0;  // the hour it reaches
  int minutes = 0;
  std::vector<int> steps;
  bool last = false;  // the interval that reaches the list's last hour
};
std::vector<TrajInterval> trajectory_intervals(std::span<const int> hours, int dir, int step_minutes);

// One Euler step of dt seconds with the earth-relative wind (u east, v
// north, m/s), dir +1 forward or -1 backward; 111111 m per degree, the
// longitude spacing taken at the old latitude.
TrajPoint trajectory_step(TrajPoint p, float u, float v, float dt, int dir);

// The arrowhead at device pixel (px, py) for the wind (u, v): the two barbs'
// ends and the tip (x[1], y[1]) 13 pixels downwind.  fx, fy are the device
// direction factors.
void trajectory_arrowhead(int px, int py, float u, float v, int fx, int fy, int x[3], int y[3]);

// What one run did, for the tests.
struct TrajectoryRecord {
  std::vector<int> hours;        // the hour list in the order flown
  int step_minutes = 0;
  std::vector<TrajPoint> path;   // the start and the end of every step
  struct Mark {
    TrajPoint at;
    int x[3] = {}, y[3] = {};    // arrowhead pixels
    std::string hour, level;     // the two labels
  };
  std::vector<Mark> marks;
  bool stopped = false;          // the path ended before the last hour
};

// The command: operands from CMDARG, messages into message (90
// characters); answers the point status.  record, when given, receives
// what the run did.
int plot_trajectory(std::string& message, TrajectoryRecord* record);
int PLOTTRAJECTORY(std::span<float> grid, int nx, int ny, std::string& message);

}  // namespace zv
