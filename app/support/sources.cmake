# Included from app/support/CMakeLists.txt: the support area's own files.
qt_target_qml_sources(app_support QML_FILES
    NoticesScreen.qml
    SupportScreen.qml
)
