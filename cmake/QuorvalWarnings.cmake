# Warnings are errors on our own code only; generated Qt sources and
# third-party headers are not held to them.
function(quorval_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Werror -Wno-error=deprecated-declarations>)
endfunction()

# One shared set of precompiled headers keeps clean builds short on small
# machines: Qt Core and the JSON library are in almost every file.
function(quorval_pch target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QTimer>
        <memory> <string> <vector> <functional> <optional>)
endfunction()
