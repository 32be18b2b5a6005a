# The program's translations. Its texts are written in German (the language
# it ships with); translations/lanternview_<lang>.ts hold the other languages.
# Each is compiled with lrelease into lanternview_<lang>.qm and built into
# lv_ui as the resource :/i18n/lanternview_<lang>.qm, so the program, its
# install and its package need no file beside them.
#
#   cmake --build build --target update_translations
#
# runs lupdate over src/ and brings every .ts up to date with the texts in
# tr() and QCoreApplication::translate(): new texts come in unfinished, texts
# gone from the code stay as vanished (and come back with their translation).
# It runs only when asked, never in a build, so a build from a clean clone
# uses the committed .ts files as they are. A new language is one more
# translations/lanternview_<lang>.ts (lupdate -ts creates it) and its tag in
# core/Localization.
#
# Include from src/CMakeLists.txt after lv_ui: the resource goes to lv_ui.

if(NOT TARGET lv_ui)
  return()
endif()

# Qt's own tools first (qt6-l10n-tools puts them in Qt's bin folder, beside
# a qtchooser lrelease of Qt 5 in the PATH).
set(lv_qt_bins "/usr/lib/qt6/bin")
if(QT6_INSTALL_PREFIX AND QT6_INSTALL_BINS)
  list(PREPEND lv_qt_bins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
endif()
find_program(LV_LRELEASE NAMES lrelease PATHS ${lv_qt_bins} NO_DEFAULT_PATH)
find_program(LV_LRELEASE NAMES lrelease-qt6 lrelease)
find_program(LV_LUPDATE NAMES lupdate PATHS ${lv_qt_bins} NO_DEFAULT_PATH)
find_program(LV_LUPDATE NAMES lupdate-qt6 lupdate)
if(NOT LV_LRELEASE)
  message(FATAL_ERROR "lrelease of Qt 6 not found: install qt6-l10n-tools (scripts/setup.sh does)")
endif()

set(lv_ts_dir "${PROJECT_SOURCE_DIR}/translations")
file(GLOB lv_ts_files CONFIGURE_DEPENDS "${lv_ts_dir}/lanternview_*.ts")
set(lv_qm_files)
foreach(ts IN LISTS lv_ts_files)
  get_filename_component(name "${ts}" NAME_WE)
  set(qm "${CMAKE_CURRENT_BINARY_DIR}/translations/${name}.qm")
  add_custom_command(OUTPUT "${qm}"
    COMMAND "${LV_LRELEASE}" -silent "${ts}" -qm "${qm}"
    DEPENDS "${ts}"
    COMMENT "Compiling the translation ${name}.ts"
    VERBATIM)
  set_source_files_properties("${qm}" PROPERTIES QT_RESOURCE_ALIAS "${name}.qm" GENERATED TRUE)
  list(APPEND lv_qm_files "${qm}")
endforeach()
if(lv_qm_files)
  qt_add_resources(lv_ui lv_translations PREFIX "/i18n" FILES ${lv_qm_files})
endif()

if(LV_LUPDATE)
  add_custom_target(update_translations
    COMMAND "${LV_LUPDATE}" -silent -locations none -no-ui-lines -extensions cpp,h
            -source-language de -I "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/src"
            -ts ${lv_ts_files}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Updating translations/*.ts from the texts in src/"
    VERBATIM)
endif()

