# libgcrypt and libgpg-error for the Windows programs, from Debian's
# libgcrypt-mingw-w64-dev and libgpg-error-mingw-w64-dev, linked statically
# (target quillfen_gcrypt).
#
# Checking a signature needs no window, registry or socket, but the
# libraries' entropy gatherer (rndw32) and their socket streams import
# functions of user32, advapi32 and ws2_32. Those are bound here as delay
# imports, loaded only on a first call that checking never makes: the
# console tool still loads kernel32 and msvcrt alone at its start. The
# import libraries are made at configure time by dlltool from the names
# below, decorated as the toolchain's own import libraries decorate them.
set(QUILLFEN_DELAY_user32
    AllowSetForegroundWindow GetActiveWindow GetCapture GetCaretPos GetClipboardOwner GetClipboardViewer
    GetCursorPos GetDesktopWindow GetFocus GetInputState GetMessagePos GetMessageTime GetOpenClipboardWindow
    GetProcessWindowStation)
set(QUILLFEN_DELAY_advapi32 GetUserNameW RegCloseKey RegOpenKeyExA RegQueryValueExA)
set(QUILLFEN_DELAY_ws2_32 closesocket connect htons inet_addr ioctlsocket recv send socket)

find_library(QUILLFEN_GCRYPT_LIBRARY NAMES libgcrypt.a REQUIRED)
find_library(QUILLFEN_GPG_ERROR_LIBRARY NAMES libgpg-error.a REQUIRED)
find_library(QUILLFEN_DELAYIMP_LIBRARY NAMES libdelayimp.a REQUIRED)

string(REGEX REPLACE "windres$" "dlltool" QUILLFEN_DLLTOOL "${CMAKE_RC_COMPILER}")
set(delay_folder ${CMAKE_BINARY_DIR}/delay-imports)
file(MAKE_DIRECTORY ${delay_folder})
foreach(dll user32 advapi32 ws2_32)
    find_library(import_${dll} NAMES lib${dll}.a REQUIRED)
    execute_process(COMMAND ${CMAKE_NM} ${import_${dll}} OUTPUT_VARIABLE symbols ERROR_QUIET)
    set(def "LIBRARY ${dll}.dll\nEXPORTS\n")
    foreach(function ${QUILLFEN_DELAY_${dll}})
        # __imp_NAME (x86_64) or __imp__NAME@BYTES (i686, stdcall).
        if(symbols MATCHES " I __imp__?(${function}(@[0-9]+)?)\n")
            string(APPEND def "${CMAKE_MATCH_1}\n")
        else()
            message(FATAL_ERROR "${function} not found in ${import_${dll}}")
        endif()
    endforeach()
    file(WRITE ${delay_folder}/${dll}.def "${def}")
    # dlltool names the library's symbols after its output path: given
    # relative to the folder, no path of the build tree goes into them (the
    # programs keep their symbol table).
    execute_process(COMMAND ${QUILLFEN_DLLTOOL} --kill-at --input-def ${dll}.def
                            --dllname ${dll}.dll --output-delaylib lib${dll}_delay.a
                    WORKING_DIRECTORY ${delay_folder} RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "dlltool could not make the delay imports of ${dll}.dll")
    endif()
    set(QUILLFEN_DELAY_${dll}_LIBRARY ${delay_folder}/lib${dll}_delay.a)
endforeach()

# The console tool takes all three as delay imports. The windows call user32
# and advapi32 themselves (the registry, the window): bound through delay
# thunks those calls failed in the 32-bit build (a jump to address 0 on the
# first RegCloseKey), so there they stay ordinary imports and only ws2_32,
# which no window calls, is delayed.
set(console "$<STREQUAL:$<TARGET_PROPERTY:NAME>,filecrc>")
set(QUILLFEN_DELAY_LIBRARIES "$<${console}:${QUILLFEN_DELAY_user32_LIBRARY}>"
                             "$<${console}:${QUILLFEN_DELAY_advapi32_LIBRARY}>" ${QUILLFEN_DELAY_ws2_32_LIBRARY})

add_library(quillfen_gcrypt INTERFACE)
# Debian builds the libraries with debug information, which would be most of
# a program that links them: none is shipped.
target_link_options(quillfen_gcrypt INTERFACE -Wl,--strip-debug)
target_link_libraries(quillfen_gcrypt INTERFACE ${QUILLFEN_GCRYPT_LIBRARY} ${QUILLFEN_GPG_ERROR_LIBRARY}
                                                ${QUILLFEN_DELAY_LIBRARIES} ${QUILLFEN_DELAYIMP_LIBRARY})
