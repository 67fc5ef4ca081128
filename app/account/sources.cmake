# Included from app/account/CMakeLists.txt: the account area's own files.
target_include_directories(app_account PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_account PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/account_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/account_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/account_display.cpp ${CMAKE_CURRENT_LIST_DIR}/account_display.h
    ${CMAKE_CURRENT_LIST_DIR}/account_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/account_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/account_navigation.cpp ${CMAKE_CURRENT_LIST_DIR}/account_navigation.h
    ${CMAKE_CURRENT_LIST_DIR}/account_screen_support.cpp ${CMAKE_CURRENT_LIST_DIR}/account_screen_support.h
    ${CMAKE_CURRENT_LIST_DIR}/devices_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/devices_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/login_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/login_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/profile_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/profile_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/rating_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/rating_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/register_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/register_screen.h
)
qt_target_qml_sources(app_account QML_FILES
    AccountBackdrop.qml
    AccountField.qml
    AccountInfoRow.qml
    AccountScreen.qml
    DeletionButton.qml
    DeviceCard.qml
    DevicesScreen.qml
    LoginScreen.qml
    ProfileBody.qml
    ProfileLanguageCard.qml
    ProfileMemberCard.qml
    ProfileScreen.qml
    ProfileSignInCard.qml
    ProfileThemeCard.qml
    RatingDialog.qml
    RegisterScreen.qml
    SignupModeTile.qml
)
