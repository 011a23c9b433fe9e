# Cairo (drawing surfaces), libpng + zlib and libjpeg (pictures), OpenJPEG
# (JPEG 2000 code streams of packed grids; libpng decodes the PNG ones).
# Only kit/ sees these headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_CAIRO REQUIRED IMPORTED_TARGET cairo)
# fontconfig (a dependency of Cairo): the PDF writer releases its caches.
pkg_check_modules(ZV_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(ZV_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
# Linked from their static archives when every one is installed (the -dev
# packages ship them): a process then maps five shared libraries instead of
# some twenty-five (Cairo brings X11, XCB, fontconfig, FreeType and their
# own dependencies), which is a good part of a short batch run's start.
# Only the image surfaces, the PDF writer and FreeType's fonts are linked
# in; the window module loads the shared X libraries of its own.
option(ZV_STATIC_GRAPHICS "Link Cairo and the picture libraries from their static archives when installed" ON)
set(zv_static_graphics "")
if(ZV_STATIC_GRAPHICS)
  foreach(n cairo pixman-1 fontconfig freetype expat brotlidec brotlicommon png16 jpeg openjp2 z)
    string(MAKE_C_IDENTIFIER "ZV_STATIC_LIB_${n}" var)
    find_library(${var} NAMES lib${n}.a)
    if(NOT ${var})
      message(STATUS "kit: lib${n}.a not found; Cairo and the picture libraries are linked shared")
      set(zv_static_graphics "")
      break()
    endif()
    list(APPEND zv_static_graphics ${${var}})
  endforeach()
endif()
if(zv_static_graphics)
  target_include_directories(zv_kit SYSTEM PRIVATE ${ZV_CAIRO_INCLUDE_DIRS} ${ZV_FONTCONFIG_INCLUDE_DIRS}
                             ${ZV_OPENJPEG_INCLUDE_DIRS} ${PNG_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS} ${ZLIB_INCLUDE_DIRS})
  target_link_libraries(zv_kit PRIVATE "$<LINK_GROUP:RESCAN,${zv_static_graphics}>" m)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/kit/window.cpp APPEND PROPERTY COMPILE_DEFINITIONS ZV_GRAPHICS_LINKED_IN=1)
  message(STATUS "kit: Cairo and the picture libraries linked static")
else()
  target_link_libraries(zv_kit PRIVATE PkgConfig::ZV_CAIRO PkgConfig::ZV_FONTCONFIG PkgConfig::ZV_OPENJPEG PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endif()

# The resource texts (resources/*.zrc, and the dialogs layer's own
# dialogs/*.zrc) are built into the kit, so the program needs no resource
# files at run time.
file(GLOB ZV_ZRC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.zrc ${CMAKE_SOURCE_DIR}/dialogs/*.zrc)
list(SORT ZV_ZRC_FILES)
set(ZV_ZRC_TEXT "")
foreach(f ${ZV_ZRC_FILES})
  file(READ ${f} t)
  string(APPEND ZV_ZRC_TEXT "${t}\n")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
endforeach()
# split into chunks: compilers limit the length of one string literal
set(ZV_ZRC_CPP "// generated from resources/*.zrc; do not edit\n#include \"kit/internal.h\"\nnamespace kit::detail {\nconst char* builtin_resource_text() {\n  static const char* const parts[] = {\n")
string(LENGTH "${ZV_ZRC_TEXT}" ZV_ZRC_LEN)
set(pos 0)
while(pos LESS ZV_ZRC_LEN)
  string(SUBSTRING "${ZV_ZRC_TEXT}" ${pos} 8000 chunk)
  string(APPEND ZV_ZRC_CPP "    R\"ZRC(${chunk})ZRC\",\n")
  math(EXPR pos "${pos} + 8000")
endwhile()
string(APPEND ZV_ZRC_CPP "    nullptr};\n  static const std::string all = [] {\n    std::string s;\n    for (const char* const* p = parts; *p; ++p) s += *p;\n    return s;\n  }();\n  return all.c_str();\n}\n}  // namespace kit::detail\n")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/kit_resources.cpp CONTENT "${ZV_ZRC_CPP}")
target_sources(zv_kit PRIVATE ${CMAKE_BINARY_DIR}/generated/kit_resources.cpp)

# The window backend (FLTK 1.3 on X11) is a module of its own,
# zorvantix-window.so beside the program, that the kit loads when a window
# is wanted (kit/window.cpp): a run without a window does not load the
# window and X libraries.  The module finds the kit's names in the program,
# which exports them (kit/exports.list); everything of the module but its
# entry point is hidden.  Without FLTK the module is left out and the
# program runs headless only.
get_target_property(zv_kit_srcs zv_kit SOURCES)
list(FILTER zv_kit_srcs EXCLUDE REGEX "/kit/fltk/")
set_target_properties(zv_kit PROPERTIES SOURCES "${zv_kit_srcs}")
find_path(ZV_FLTK_INCLUDE FL/Fl.H)
find_library(ZV_FLTK_LIB fltk)
find_package(X11 QUIET)
if(ZV_FLTK_INCLUDE AND ZV_FLTK_LIB AND X11_FOUND)
  # The backend's files are compiled once (zv_window_objects, with what they
  # need in zv_window_deps): the shipped module is made of them alone, and
  # the tests make their own module of them and their automation
  # (tests/CMakeLists.txt), so the shipped one carries no test code.
  file(GLOB zv_window_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/fltk/*.cpp)
  add_library(zv_window_deps INTERFACE)
  target_include_directories(zv_window_deps INTERFACE ${CMAKE_SOURCE_DIR})
  target_include_directories(zv_window_deps SYSTEM INTERFACE ${ZV_FLTK_INCLUDE} ${X11_INCLUDE_DIR})
  target_compile_definitions(zv_window_deps INTERFACE ZV_HAVE_FLTK=1)
  target_link_libraries(zv_window_deps INTERFACE PkgConfig::ZV_CAIRO ${ZV_FLTK_LIB} ${X11_LIBRARIES})
  add_library(zv_window_objects OBJECT ${zv_window_srcs})
  set_target_properties(zv_window_objects PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(zv_window_objects PRIVATE zv_window_deps)
  add_library(zv_window MODULE $<TARGET_OBJECTS:zv_window_objects>)
  set_target_properties(zv_window PROPERTIES
    OUTPUT_NAME zorvantix-window PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_libraries(zv_window PRIVATE zv_window_deps)
  message(STATUS "kit: window module with FLTK (${ZV_FLTK_LIB})")
  # The test extension lets the window tests use the server's own pointer
  # and keyboard (without it they hand events to the toolkit directly): the
  # tests' module links it.
  if(X11_Xtst_FOUND AND X11_Xtst_LIB)
    set_property(GLOBAL PROPERTY ZV_XTST_LIB ${X11_Xtst_LIB})
  endif()
  target_compile_definitions(zv_kit PRIVATE ZV_HAVE_WINDOW_MODULE=1)
  target_link_libraries(zv_kit PRIVATE ${CMAKE_DL_LIBS})
  target_link_options(zv_kit INTERFACE "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/kit/exports.list")
  # whatever links the kit can open a window: the module is built with it
  add_dependencies(zv_kit zv_window)
else()
  message(STATUS "kit: FLTK not found; the window backend is left out")
endif()
