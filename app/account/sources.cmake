# Included from app/CMakeLists.txt: the account area's part of app_core.
qt_target_qml_sources(app_core QML_FILES
    account/AccountScreen.qml
    account/DevicesScreen.qml
    account/LoginScreen.qml
    account/ProfileScreen.qml
    account/RegisterScreen.qml
)
