import { fireEvent, render, screen } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { beatTypeInfo, contextTypeInfo } from '../lib/tables'
import { Button } from './Button'
import { Slider } from './Slider'
import { Toggle } from './Toggle'

describe('Slider', () => {
  it.each([
    [0.25, '100%', 'calc(100% - 16px)'],
    [0, '0%', 'calc(0% - 0px)'],
    [0.125, '50%', 'calc(50% - 8px)'],
  ])('value %d fills %s with the thumb at %s', (value, fill, left) => {
    render(<Slider min={0} max={0.25} step={0.01} value={value} onChange={() => {}} label="Volume" />)
    const thumb = screen.getByTestId('slider-thumb')
    expect(thumb.style.left).toBe(left)
    expect((thumb.previousElementSibling!.previousElementSibling!.firstChild as HTMLElement).style.width).toBe(fill)
  })

  it('reports numbers and formats the shown value', () => {
    const onChange = vi.fn()
    render(<Slider min={100} max={400} value={200} onChange={onChange} label="Carrier" valueFormatter={(v) => `${v} Hz`} />)
    expect(screen.getByText('200 Hz')).toBeInTheDocument()
    fireEvent.change(screen.getByRole('slider', { name: 'Carrier' }), { target: { value: '250' } })
    expect(onChange).toHaveBeenCalledWith(250)
  })

  it('leaves out the header without label and shown value', () => {
    const { container } = render(<Slider value={5} onChange={() => {}} showValue={false} />)
    expect(container.textContent).toBe('')
  })
})

describe('Toggle', () => {
  it('flips on the switch and on its texts', () => {
    const onChange = vi.fn()
    render(<Toggle checked={false} onChange={onChange} label="Auto-start" description="On login" />)
    fireEvent.click(screen.getByRole('switch'))
    fireEvent.click(screen.getByText('On login'))
    expect(onChange.mock.calls).toEqual([[true], [true]])
    expect(screen.getByRole('switch')).toHaveAttribute('aria-checked', 'false')
  })

  it('ignores clicks when disabled', () => {
    const onChange = vi.fn()
    render(<Toggle checked onChange={onChange} disabled label="Auto-start" description="On login" />)
    fireEvent.click(screen.getByRole('switch'))
    fireEvent.click(screen.getByText('Auto-start'))
    fireEvent.click(screen.getByText('On login'))
    expect(onChange).not.toHaveBeenCalled()
  })
})

describe('Button', () => {
  it('lets the caller classes win over the size and variant', () => {
    render(
      <Button size="sm" variant="ghost" className="h-12 text-red-400">
        Go
      </Button>,
    )
    const classes = screen.getByRole('button', { name: 'Go' }).className.split(' ')
    expect(classes).toContain('h-12')
    expect(classes).not.toContain('h-8')
    expect(classes).toContain('text-red-400')
    expect(classes).not.toContain('text-text-secondary')
  })
})

describe('display tables', () => {
  it.each(['None', '', 'constructor', null])('fall back for %s', (key) => {
    expect(beatTypeInfo(key).name).toBe('Alpha')
    expect(contextTypeInfo(key).label).toBe('Ambient')
  })
})
