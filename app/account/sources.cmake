# Included from app/account/CMakeLists.txt: the account area's own files.
target_include_directories(app_account PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_account PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/account_navigation.cpp ${CMAKE_CURRENT_LIST_DIR}/account_navigation.h
    ${CMAKE_CURRENT_LIST_DIR}/account_screen_support.cpp ${CMAKE_CURRENT_LIST_DIR}/account_screen_support.h
    ${CMAKE_CURRENT_LIST_DIR}/login_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/login_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/register_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/register_screen.h
)
qt_target_qml_sources(app_account QML_FILES
    AccountBackdrop.qml
    AccountField.qml
    AccountScreen.qml
    DevicesScreen.qml
    LoginScreen.qml
    ProfileBody.qml
    ProfileScreen.qml
    RegisterScreen.qml
    SignupModeTile.qml
)
