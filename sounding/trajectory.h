#pragma once
// The horizontal trajectory ("TRAJ"): an air parcel followed through the
// wind of the current level from one forecast hour of the hour list to the
// next, drawn over the map on display.  Each hour interval uses the wind of
// its first hour; the parcel moves in Euler steps of 10 minutes (60 on
// isentropic levels) inside an 8 by 8 window of grid points that follows
// it.  Every interval gets an arrowhead pointing downwind with its hour and
// its level (on isentropic levels the parcel's pressure).
#include <span>
#include <string>
#include <vector>

namespace zv {

// Parcel positions: latitude north positive, longitude west positive.
struct TrajPoint {
  float lat = 0.0f, lon = 0.0f;
};

// One interval of the path: the hour whose wind it uses and its step
// lengths in minutes.  The last hour of the list gets one more interval of
// the length of the one before; an interval of at most one minute is left
// out.  Steps cover the interval's length less one minute.
struct TrajInterval {
  int hour = 0;
  int minutes = 0;
  std::vector<int> steps;
  bool last = false;  // the interval of the last hour of the list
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
