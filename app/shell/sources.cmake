# Included from app/shell/CMakeLists.txt: the entry, the root view with its
# provider tree and the app configuration.
target_sources(app_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_configuration.cpp ${CMAKE_CURRENT_LIST_DIR}/app_configuration.h
    ${CMAKE_CURRENT_LIST_DIR}/app_main.cpp ${CMAKE_CURRENT_LIST_DIR}/app_main.h
    ${CMAKE_CURRENT_LIST_DIR}/providers.cpp ${CMAKE_CURRENT_LIST_DIR}/providers.h
    ${CMAKE_CURRENT_LIST_DIR}/root_app.cpp ${CMAKE_CURRENT_LIST_DIR}/root_app.h
    ${CMAKE_CURRENT_LIST_DIR}/shell_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_logging.h
)
qt_target_qml_sources(app_shell QML_FILES
    FailureView.qml
    RootApp.qml
    StorageFailureView.qml
)
