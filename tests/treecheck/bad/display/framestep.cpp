// Changes the frame counter by hand, twice: findings of the frame check (the
// comparison, IFRAME == 0, is not one).  Nothing calls it, a finding of the
// unreferenced-function check beside helper.cpp's.
struct Block { short IFRAME; };
Block DSPSET;
void zvtest_frame_by_hand() {
  if (DSPSET.IFRAME == 0) DSPSET.IFRAME = 2;
  ++DSPSET.IFRAME;
}
