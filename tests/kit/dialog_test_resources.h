#pragma once
// A test dialog with three tab pages (a fixed-pitch list, vertical and
// horizontal trackbars, integer and real spins with ranges, a live text
// field, a colour swatch, a stand-alone option button), a modal list
// dialog, and the toolbar dialog of a selection window.
inline constexpr const char* kTestDialogs = R"ZRC(
dialog 990 "Test Properties" 520 420
  tab 9001 entries="Lists|Numbers|Colours" pages=991|992|993 at=8,8,504,360
  button 9002 "OK" default at=100,380,80,26
  button 9003 "Cancel" cancel at=340,380,80,26
end
dialog 991 "" 500 330
  list 9101 fixed at=8,8,300,150
  trackbar 9102 vertical range=-90:90 track=10:1:10 at=330,8,40,200
  trackbar 9103 range=0:360 track=10:1:10 at=8,230,400,36
  label 9104 "90 Deg N" at=380,8,80,20
end
dialog 992 "" 500 330
  label 9200 "Day" at=8,8,100,24
  integer 9201 spin range=1:31 value=15 at=120,8,80,24
  label 9210 "Latitude" at=8,40,100,24
  real 9202 spin live range=0:90 steps=0.01:1.0 value=40.00 at=120,40,100,24
  label 9211 "Letter" at=8,72,100,24
  string 9203 live upper len=1 value=N at=120,72,40,24
  integer 9204 range=0:23 value=12 at=120,104,80,24
end
dialog 993 "" 500 330
  colour 9301 at=8,8,20,13
  radio 9302 "Reanalyse Edited Observation Data" at=8,40,300,24
  check 9303 "Animate Selection" at=8,72,300,24
end
dialog 994 "Lookup Table" 420 260
  label 9400 "Choose One Entry" at=8,4,200,20
  list 9401 fixed at=8,26,404,190
  button 9402 "OK" default at=80,226,80,26
  button 9403 "Cancel" cancel at=260,226,80,26
end
dialog 995 "" 711 40
  button 9501 "Zoom In" at=4,6,70,26
  button 9502 "Zoom Out" at=78,6,70,26
  string 9503 value=N at=160,8,30,22
  real 9504 value=40.00 at=194,8,70,22
  button 9505 "OK" at=560,6,60,26
  button 9506 "Cancel" at=626,6,70,26
end
)ZRC";
