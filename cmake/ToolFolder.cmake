# A ready tool folder in the build tree (build/<x>/SkinTool): the resource
# compiler stand-in, the bundled demo skin's classic\ and public\ and
# SkinTool.exe. Built with the rest ("all"); the folders are
# merged, so previews made there by earlier runs stay.
if(RD_WINDOWS)
  set(RD_TOOL_FOLDER ${CMAKE_BINARY_DIR}/SkinTool)
  add_custom_target(skin_tool_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RD_TOOL_FOLDER}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:rcc> ${RD_TOOL_FOLDER}/rcc.exe
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:SkinTool> ${RD_TOOL_FOLDER}/SkinTool.exe
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/demo/classic ${RD_TOOL_FOLDER}/classic
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/demo/public ${RD_TOOL_FOLDER}/public
    COMMENT "Laying out the tool folder in ${RD_TOOL_FOLDER}"
    VERBATIM)
  add_dependencies(skin_tool_folder rcc SkinTool)
endif()
