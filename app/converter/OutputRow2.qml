// Row 2: white, showing the value converted into its own unit.
ValueRow {
    row: 2
}
