# The unity build (ZV_UNITY) batches the sources of the layer libraries, the
# converters' library and the test programs (these with a precompiled header
# of the test framework, tests/CMakeLists.txt); the tests' support library
# compiles file by file.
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

# Test sources kept out of their program's batches, for the same reason:
# each defines at file scope a helper, a constant or a type of a name that
# another test file of its program also defines (Case, Driver, Row, NX,
# open_name, ...).  They compile in sets of their own instead, each set one
# compiler run whose files define no name twice (a set of one file compiles
# alone): 34 runs in place of 78, which reads the layers' headers a third as
# often.  A new test file that clashes shows as a redefinition in a
# tests/CMakeFiles/test_*.dir/Unity file: give its helper a name of its own,
# or add it to a set none of whose files defines that name (or as a set of
# its own).
set(ZV_UNITY_TEST_SETS
  "tests/convert/test_gribconv_place.cpp tests/convert/test_obs_and_fetch.cpp"
  "tests/convert/test_gribconv.cpp"
  "tests/data/test_fetch.cpp tests/data/test_w3fi71.cpp"
  "tests/data/test_mpfltn.cpp"
  "tests/data/test_directory.cpp"
  "tests/diagnostics/test_column_kernels.cpp tests/diagnostics/test_fronts.cpp tests/diagnostics/test_gridcape.cpp tests/diagnostics/test_gridcape_values.cpp tests/diagnostics/test_meanwind.cpp tests/diagnostics/test_omega.cpp tests/diagnostics/test_pv.cpp tests/diagnostics/test_shear.cpp"
  "tests/diagnostics/test_partition.cpp tests/diagnostics/test_slantcape.cpp tests/diagnostics/test_vertical_levels.cpp"
  "tests/diagnostics/test_ertel.cpp tests/diagnostics/test_thermo_grids.cpp tests/diagnostics/test_vortaxes.cpp"
  "tests/diagnostics/test_columndiag.cpp tests/diagnostics/test_pvsurface.cpp tests/diagnostics/test_qvector.cpp tests/diagnostics/test_turbulence.cpp"
  "tests/diagnostics/test_gwfs.cpp tests/diagnostics/test_wiring.cpp"
  "tests/dialogs/test_display_window.cpp tests/dialogs/test_menu_session.cpp tests/dialogs/test_window_menu_items.cpp"
  "tests/dialogs/test_download_window.cpp"
  "tests/display/test_product.cpp tests/display/test_stationwx.cpp"
  "tests/executor/test_gempak_open.cpp tests/executor/test_group_words.cpp"
  "tests/executor/test_maskdoit.cpp"
  "tests/executor/test_doit.cpp tests/executor/test_sections_eval.cpp"
  "tests/executor/test_word_recognition.cpp"
  "tests/executor/test_ensemble.cpp"
  "tests/gempak/test_gdfile.cpp tests/gempak/test_gdreal.cpp"
  "tests/gempak/test_gdinfo.cpp"
  "tests/plot/test_plot_pen.cpp tests/plot/test_plot_picture.cpp tests/plot/test_plot_symbols.cpp tests/plot/test_regrid.cpp"
  "tests/plot/test_proj_nav.cpp"
  "tests/shell/test_batch_failures.cpp tests/shell/test_derivative_grids.cpp tests/shell/test_ensemble_files.cpp tests/shell/test_first_session.cpp tests/shell/test_hodograph_batch.cpp tests/shell/test_picture_state.cpp tests/shell/test_window_program.cpp"
  "tests/shell/test_batch_drawing.cpp tests/shell/test_custom_grid_fields.cpp tests/shell/test_dump_headers.cpp tests/shell/test_mutated_program.cpp tests/shell/test_readable_pictures.cpp tests/shell/test_window_items.cpp"
  "tests/shell/test_picture_titles.cpp tests/shell/test_window_forecaster.cpp"
  "tests/shell/test_command_state.cpp tests/shell/test_section_paths.cpp tests/shell/test_user_guide.cpp"
  "tests/shell/test_section_axes.cpp"
  "tests/shell/test_section_picture.cpp"
  "tests/shell/test_batch_status.cpp"
  "tests/sounding/test_tephigram_draw.cpp tests/sounding/test_trajectory.cpp"
  "tests/sounding/test_hodograph.cpp"
  "tests/sounding/test_hodobox.cpp"
  "tests/thermo/test_sharp_winds.cpp tests/thermo/test_soundingparms.cpp"
  "tests/thermo/test_lids.cpp tests/thermo/test_parcelroutines.cpp tests/thermo/test_sharp_parcel.cpp"
)

# Marked in every folder whose targets compile them (set at the end of the
# top file, when every folder is known).
get_property(zv_unity_dirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
list(APPEND zv_unity_dirs ${CMAKE_SOURCE_DIR})
foreach(f ${ZV_UNITY_ALONE})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} DIRECTORY ${zv_unity_dirs}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()

# The test programs batch by explicit groups: their other sources in runs of
# ZV_UNITY_BATCH in the order CMake lists them (as the batches of the
# libraries), each set above as a group of its own.
if(ZV_TESTS)
  set(zv_test_set_files "")
  set(zv_set_no 0)
  foreach(set ${ZV_UNITY_TEST_SETS})
    separate_arguments(set_files UNIX_COMMAND "${set}")
    foreach(f ${set_files})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} DIRECTORY ${CMAKE_SOURCE_DIR}/tests
        PROPERTIES UNITY_GROUP "set${zv_set_no}")
      list(APPEND zv_test_set_files ${CMAKE_SOURCE_DIR}/${f})
    endforeach()
    math(EXPR zv_set_no "${zv_set_no} + 1")
  endforeach()
  get_property(zv_test_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${zv_test_targets})
    if(NOT t MATCHES "^test_")
      continue()
    endif()
    get_target_property(unity ${t} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD_MODE GROUP)
    get_target_property(srcs ${t} SOURCES)
    set(n 0)
    foreach(src ${srcs})
      if(NOT src MATCHES "\\.cpp$" OR src IN_LIST zv_test_set_files)
        continue()
      endif()
      math(EXPR batch "${n} / ${ZV_UNITY_BATCH}")
      set_source_files_properties(${src} DIRECTORY ${CMAKE_SOURCE_DIR}/tests
        PROPERTIES UNITY_GROUP "batch${batch}")
      math(EXPR n "${n} + 1")
    endforeach()
  endforeach()
endif()
