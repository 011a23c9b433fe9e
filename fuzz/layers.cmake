# The layer each fuzz target links: only the layer of the reader it drives
# (that layer's own dependencies come along).  A target not named here links
# every layer.  Shared by the libFuzzer build (fuzz/CMakeLists.txt) and the
# replay of the saved inputs under the sanitizers (tests/CMakeLists.txt).
set(fuzz_layer_dm_open     zv_gempak)
set(fuzz_layer_gd_read     zv_gempak)
set(fuzz_layer_gem_open    zv_gempak)
set(fuzz_layer_grib2_ugem  zv_gempak)
set(fuzz_layer_qdx_open    zv_data)
set(fuzz_layer_stations    zv_data)
set(fuzz_layer_mapfile     zv_plot)
set(fuzz_layer_obs         zv_display zv_sounding)
set(fuzz_layer_fronts      zv_display)
set(fuzz_layer_cntcfg      zv_display)
set(fuzz_layer_settings    zv_shell)
set(fuzz_layer_alias       zv_shell)
set(fuzz_layer_macro       zv_shell)
set(fuzz_layer_cstmgrid    zv_shell)
set(fuzz_layer_sections     zv_shell)
