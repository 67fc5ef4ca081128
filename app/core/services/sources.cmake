# Included from app/core/CMakeLists.txt: the device services, layout
# metrics, tap throttle and icon font.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/connectivity_service.cpp ${CMAKE_CURRENT_LIST_DIR}/connectivity_service.h
    ${CMAKE_CURRENT_LIST_DIR}/icon_font.cpp ${CMAKE_CURRENT_LIST_DIR}/icon_font.h
    ${CMAKE_CURRENT_LIST_DIR}/responsive.cpp ${CMAKE_CURRENT_LIST_DIR}/responsive.h
    ${CMAKE_CURRENT_LIST_DIR}/responsive_metrics.cpp ${CMAKE_CURRENT_LIST_DIR}/responsive_metrics.h
    ${CMAKE_CURRENT_LIST_DIR}/tap_throttle.cpp ${CMAKE_CURRENT_LIST_DIR}/tap_throttle.h
    # The share sheet and gallery saver clients, and the haptics call.
    ${CMAKE_CURRENT_LIST_DIR}/platform_channels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery_saver.h ${CMAKE_CURRENT_LIST_DIR}/share_sheet.h
    ${CMAKE_CURRENT_LIST_DIR}/url_launcher.cpp ${CMAKE_CURRENT_LIST_DIR}/url_launcher.h
)
# The icon font's faces, at ":/assets/fonts/<file>", stored as they are:
# the font database and each thread's font engines then read them in place
# instead of inflating a copy each.
set(quorval_icon_fonts fa-solid-900.ttf fa-regular-400.ttf fa-brands-400.ttf)
list(TRANSFORM quorval_icon_fonts PREPEND "${PROJECT_SOURCE_DIR}/assets/fonts/")
qt_add_resources(app_core "icon_fonts"
    PREFIX "/assets/fonts"
    BASE "${PROJECT_SOURCE_DIR}/assets/fonts"
    OPTIONS -no-compress
    FILES ${quorval_icon_fonts})
