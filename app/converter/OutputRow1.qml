// Row 1: white, showing the value converted into its own unit.
ValueRow {
    row: 1
}
