#pragma once
// Makes the standard controls known to the class registry, so that forms
// can create them by class name. Part of the program's start-up sequence;
// registering twice does nothing.

void RegisterStandardControlClasses();
