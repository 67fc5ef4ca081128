# Included from app/CMakeLists.txt: the shell's part of app_core.
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_main.cpp ${CMAKE_CURRENT_LIST_DIR}/app_main.h
)
qt_target_qml_sources(app_core QML_FILES
    shell/RootApp.qml
)
