# SPDX-License-Identifier: MIT
# Reads packaging/debian/changelog, the one place where releases are written down: the newest
# release's date, and every release's notes as the metainfo's <release> elements.

set(tekkoro_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

function(tekkoro_xml_escape text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# tekkoro_read_changelog(FILE DATE_VAR RELEASES_VAR): DATE_VAR the newest release's date
# (YYYY-MM-DD), RELEASES_VAR the <release> elements, newest first.
function(tekkoro_read_changelog file date_var releases_var)
    # One list element a line: the characters that CMake's lists give a meaning to are kept
    # aside until the text is written out.
    file(READ ${file} text)
    string(REPLACE ";" "@semicolon@" text "${text}")
    string(REPLACE "[" "@open@" text "${text}")
    string(REPLACE "]" "@close@" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(releases "")
    set(newest "")
    set(version "")
    set(items "")
    set(item "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^tekkoro \\(([^)]+)\\) ")
            set(version ${CMAKE_MATCH_1})
            set(items "")
            set(item "")
        elseif(line MATCHES "^  \\* (.*)$")
            if(item)
                tekkoro_xml_escape("${item}" item)
                string(APPEND items "          <li>${item}</li>\n")
            endif()
            set(item "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^    +(.*)$")
            string(APPEND item " ${CMAKE_MATCH_1}")
        elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
            set(day ${CMAKE_MATCH_1})
            set(year ${CMAKE_MATCH_3})
            list(FIND tekkoro_months ${CMAKE_MATCH_2} month)
            if(month LESS 0 OR NOT version)
                message(FATAL_ERROR "${file}: a trailer without its release, or a bad month: ${line}")
            endif()
            math(EXPR month "${month} + 1")
            string(LENGTH "${day}" length)
            if(length EQUAL 1)
                set(day 0${day})
            endif()
            if(month LESS 10)
                set(month 0${month})
            endif()
            if(item)
                tekkoro_xml_escape("${item}" item)
                string(APPEND items "          <li>${item}</li>\n")
            endif()
            string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
                "      <description>\n        <ul>\n" "${items}"
                "        </ul>\n      </description>\n    </release>\n")
            if(NOT newest)
                set(newest "${year}-${month}-${day}")
            endif()
            set(version "")
            set(item "")
        endif()
    endforeach()
    if(NOT newest)
        message(FATAL_ERROR "${file} holds no release")
    endif()
    string(REGEX REPLACE "\n$" "" releases "${releases}")
    string(REPLACE "@semicolon@" ";" releases "${releases}")
    string(REPLACE "@open@" "[" releases "${releases}")
    string(REPLACE "@close@" "]" releases "${releases}")
    set(${date_var} ${newest} PARENT_SCOPE)
    set(${releases_var} "${releases}" PARENT_SCOPE)
endfunction()

# tekkoro_write_copyright(LICENSE OUT): the licence as Debian's machine-readable copyright file.
function(tekkoro_write_copyright license out)
    file(READ ${license} text)
    if(NOT text MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
        message(FATAL_ERROR "${license} names no copyright holder")
    endif()
    set(holder "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" body)
    # Each line indented by one space, a blank line as " .".
    string(REPLACE "\n\n" "\n.\n" body "${body}")
    string(REPLACE "\n" "\n " body "${body}")
    file(WRITE ${out}
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: Tekkoro\n"
        "\n"
        "Files: *\n"
        "Copyright: ${holder}\n"
        "License: MIT\n"
        " ${body}\n")
endfunction()
