export function TrayView() {
  return <div className="h-full" />
}
