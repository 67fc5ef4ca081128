# Included from app/CMakeLists.txt: the support area's part of app_core.
qt_target_qml_sources(app_core QML_FILES
    support/NoticesScreen.qml
    support/SupportScreen.qml
)
