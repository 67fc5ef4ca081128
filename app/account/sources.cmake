# Included from app/account/CMakeLists.txt: the account area's own files.
qt_target_qml_sources(app_account QML_FILES
    AccountScreen.qml
    DevicesScreen.qml
    LoginScreen.qml
    ProfileBody.qml
    ProfileScreen.qml
    RegisterScreen.qml
)
