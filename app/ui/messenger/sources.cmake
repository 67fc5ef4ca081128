# Included from app/ui/CMakeLists.txt: the messenger's snack bars, the modal
# routes with the app's dialog form, and the session dialog.
target_include_directories(app_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/after_next_frame.cpp ${CMAKE_CURRENT_LIST_DIR}/after_next_frame.h
    ${CMAKE_CURRENT_LIST_DIR}/app_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/app_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/icon_glyph.cpp ${CMAKE_CURRENT_LIST_DIR}/icon_glyph.h
    ${CMAKE_CURRENT_LIST_DIR}/messenger_host.cpp ${CMAKE_CURRENT_LIST_DIR}/messenger_host.h
    ${CMAKE_CURRENT_LIST_DIR}/modal_route.cpp ${CMAKE_CURRENT_LIST_DIR}/modal_route.h
    ${CMAKE_CURRENT_LIST_DIR}/session_expired_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/session_expired_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_messenger.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_messenger.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_messenger_qml.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_messenger_qml.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_messenger_type.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_messenger_type.h
)
qt_target_qml_sources(app_ui QML_FILES
    messenger/AppDialog.qml
    messenger/AppDialogButton.qml
    messenger/AppDialogSheet.qml
    messenger/MessengerLayer.qml
    messenger/SessionDialogButton.qml
    messenger/SessionExpiredDialog.qml
    messenger/ShadowBox.qml
    messenger/SnackBarView.qml
)
