# Included from app/support/CMakeLists.txt: the notice bell with its popup,
# the notices screen and the compose dialog.
target_include_directories(app_support PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_support PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/notice_bell.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_bell.h
    ${CMAKE_CURRENT_LIST_DIR}/notice_compose_form.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_compose_form.h
    ${CMAKE_CURRENT_LIST_DIR}/notice_popup_store.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_popup_store.h
    ${CMAKE_CURRENT_LIST_DIR}/notice_refresh.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_refresh.h
    ${CMAKE_CURRENT_LIST_DIR}/notice_time.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_time.h
    ${CMAKE_CURRENT_LIST_DIR}/notice_timestamp.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_timestamp.h
    ${CMAKE_CURRENT_LIST_DIR}/notices_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/notices_screen.h
)
qt_target_qml_sources(app_support QML_FILES
    notices/NoticeBell.qml
    notices/NoticeCard.qml
    notices/NoticeComposeDialog.qml
    notices/NoticeIconButton.qml
    notices/NoticePopupDialog.qml
    notices/PageTitleHeader.qml
)
# Compiled on its own in a unity build: its defaultDependencies, english and
# resolved have namesakes in notice_bell.cpp and the support screen's source.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/notices_screen.cpp)
