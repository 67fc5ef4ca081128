# Included from app/support/CMakeLists.txt: the support area's own files.
target_sources(app_support PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/support_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/support_logging.h
)
qt_target_qml_sources(app_support QML_FILES
    NoticesScreen.qml
    SupportScreen.qml
)
