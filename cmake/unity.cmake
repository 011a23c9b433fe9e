# The unity build (ZV_UNITY) batches the sources of the layer libraries and
# the converters' library; the test programs compile file by file, with a
# precompiled header of the test framework (tests/CMakeLists.txt).
# Sources compiled alone, outside the batches of their library.  Each defines at file scope a name that
# another source of the same target also defines (a constant, a helper in
# an anonymous namespace, a static function) or that a header another
# source includes declares, so that one batch holding both would not
# compile.  A new clash shows as a redefinition, a conflicting declaration
# or an ambiguous call in a unity_N_cxx.cxx file: rename the helper, or add
# its source here (paths from the top of the tree).
set(ZV_UNITY_ALONE
  diagnostics/columndiag.cpp
  diagnostics/constlevels.cpp
  diagnostics/ertel.cpp
  diagnostics/frontogenesis.cpp
  diagnostics/fronts.cpp
  diagnostics/isentropic.cpp
  diagnostics/moisture.cpp
  diagnostics/partition.cpp
  diagnostics/potential.cpp
  diagnostics/pv.cpp
  diagnostics/shear.cpp
  diagnostics/slantcape.cpp
  diagnostics/stability.cpp
  diagnostics/turbulence.cpp
  diagnostics/vortaxes.cpp
  dialogs/display_dialogs.cpp
  dialogs/ingest_obs.cpp
  dialogs/looktable.cpp
  dialogs/products_menu.cpp
  dialogs/properties.cpp
  display/stationwx.cpp
  display/tracer.cpp
  display/vector.cpp
  executor/pages.cpp
  executor/recog_diag.cpp
  gempak/gdfile.cpp
  gempak/tiutil.cpp
  kernels/gridops.cpp
  kernels/kinematics.cpp
  kernels/stackwrap.cpp
  kernels/windfields.cpp
  plot/map/mapdraw.cpp
  plot/projections/geodesy.cpp
  plot/projections/splat.cpp
  shell/interp.cpp
  shell/startup.cpp
  sounding/hodograph.cpp
  sounding/observed.cpp
  sounding/skewt.cpp
  sounding/tephigram_cmd.cpp
  sounding/tephigram_draw.cpp
  thermo/lids.cpp
  thermo/preciptype.cpp
  thermo/sharp_composites.cpp
  thermo/sharp_dcape.cpp
  thermo/sharp_misc.cpp
  thermo/sharp_winds.cpp
  thermo/soundingparms.cpp
)

# Marked in every folder whose targets compile them (set at the end of the
# top file, when every folder is known).
get_property(zv_unity_dirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
list(APPEND zv_unity_dirs ${CMAKE_SOURCE_DIR})
foreach(f ${ZV_UNITY_ALONE})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} DIRECTORY ${zv_unity_dirs}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
