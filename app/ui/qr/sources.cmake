# Included from app/ui/CMakeLists.txt: the one QR code encoder and painter.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET GLOBAL libqrencode)
target_include_directories(app_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qr_code.cpp ${CMAKE_CURRENT_LIST_DIR}/qr_code.h)
target_link_libraries(app_ui PRIVATE PkgConfig::QRENCODE)
